#include "installer/queued_ui_thread.h"

#include <utility>

namespace zz {

void QueuedUiThread::Post(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
    }
    posted_.notify_all();
}

std::function<void()> QueuedUiThread::Take(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait)
        posted_.wait(lock, [this] { return !queue_.empty(); });
    if (queue_.empty())
        return {};
    std::function<void()> work = std::move(queue_.front());
    queue_.pop_front();
    return work;
}

void QueuedUiThread::RunPendingUntil(const std::function<bool()>& done) {
    // Work runs outside the lock: it may post, or pump again (a box, a nested wait).
    while (!done())
        Take(true)();
}

int QueuedUiThread::RunPending() {
    int count = 0;
    while (std::function<void()> work = Take(false)) {
        work();
        ++count;
    }
    return count;
}

} // namespace zz
