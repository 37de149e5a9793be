#include "installer/queued_ui_thread.h"

#include "platform/error.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace zz {
namespace {

TEST(WorkerQueuedUiThread, RunAndWaitRunsOnThePumpingThreadInOrder) {
    QueuedUiThread ui;
    const std::thread::id pumping = std::this_thread::get_id();
    std::vector<std::string> ran;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (const char* name : {"one", "two", "three"})
            ui.RunAndWait([&, name] {
                EXPECT_EQ(std::this_thread::get_id(), pumping);
                ran.push_back(name);
            });
        done = true;
        ui.Post([] {}); // wakes the pump to see done
    });
    ui.RunPendingUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "two", "three"}));
}

TEST(WorkerQueuedUiThread, RunAndWaitRaisesTheErrorInTheCaller) {
    QueuedUiThread ui;
    std::string caught;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            ui.RunAndWait([] { throw Exception("Unable to write to labels"); });
        } catch (const Exception& error) {
            caught = error.what();
        }
        done = true;
        ui.Post([] {});
    });
    ui.RunPendingUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(caught, "Unable to write to labels");
}

TEST(WorkerQueuedUiThread, RunPendingRunsOnlyWhatIsQueued) {
    QueuedUiThread ui;
    int count = 0;
    ui.Post([&] {
        ++count;
        ui.Post([&] { ++count; }); // posted while pumping: runs in the same pass
    });
    EXPECT_EQ(ui.RunPending(), 2);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ui.RunPending(), 0);
    ui.RunPendingUntil([] { return true; }); // done at once: no wait
}

} // namespace
} // namespace zz
