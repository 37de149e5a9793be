#include "installer/answer_event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zz {
namespace {

TEST(WorkerAnswerEvent, StaysSetUntilReset) {
    AnswerEvent event;
    EXPECT_FALSE(event.IsSet());
    event.Set();
    event.Wait();
    event.Wait(); // manual reset: a wait does not consume the signal
    EXPECT_TRUE(event.IsSet());
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    event.Set();
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.IsSet()) << "signals do not add up";
}

TEST(WorkerAnswerEvent, SetReleasesEveryWaitingThread) {
    AnswerEvent event;
    std::atomic<int> released{0};
    auto waiter = [&] {
        event.Wait();
        ++released;
    };
    std::thread first(waiter);
    std::thread second(waiter);
    event.Set();
    first.join(); // a lost wake-up would hang here
    second.join();
    EXPECT_EQ(released.load(), 2);
    EXPECT_TRUE(event.IsSet());
}

} // namespace
} // namespace zz
