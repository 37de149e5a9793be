#pragma once

#include "installer/ui_pump.h"
#include "installer/ui_thread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

// A UI thread without a toolkit: the thread that owns it pumps a queue of handed-over work.
namespace zz {

// The console run's and the tests' UI thread: work handed over from any thread runs when the
// owning thread pumps.
class QueuedUiThread final : public UiThread, public UiPump {
public:
    // Another thread: queues work and waits until the owning thread has run it.
    void RunAndWait(const std::function<void()>& work) override;
    void RunPendingUntil(const std::function<bool()>& done) override;
    // Any thread: queues work and returns at once.
    void Post(std::function<void()> work);
    // Called on the posting thread after each Post, under the queue's lock: tells a toolkit
    // loop that there is work to pump (it must not call back into this object).
    void SetWakeUp(std::function<void()> wakeUp) { wakeUp_ = std::move(wakeUp); }
    // Runs the work queued so far without waiting for more; the number of calls run.
    int RunPending();

private:
    // The next queued work, waiting for one when wait; empty when none.
    std::function<void()> Take(bool wait);

    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> wakeUp_;
};

} // namespace zz
