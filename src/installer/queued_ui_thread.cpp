#include "installer/queued_ui_thread.h"

#include <exception>
#include <memory>
#include <utility>

namespace zz {
namespace {

// One handed-over call: the caller waits on it until the UI thread has run the work.
struct PendingCall {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    std::exception_ptr error;
};

} // namespace

void QueuedUiThread::RunAndWait(const std::function<void()>& work) {
    // Shared, so that the UI thread may still signal it while the caller is already leaving.
    auto call = std::make_shared<PendingCall>();
    Post([call, &work] {
        try {
            work();
        } catch (...) {
            call->error = std::current_exception();
        }
        std::lock_guard lock(call->mutex);
        call->done = true;
        call->ran.notify_one();
    });
    std::exception_ptr error;
    {
        std::unique_lock lock(call->mutex);
        call->ran.wait(lock, [&call] { return call->done; });
        // Taken out, so that the error dies on this thread and not with the queued call.
        error = std::move(call->error);
    }
    if (error)
        std::rethrow_exception(error);
}

void QueuedUiThread::Post(std::function<void()> work) {
    // Notified under the lock: once the work can be taken, the poster no longer touches this
    // object, which the UI thread may then destroy.
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    posted_.notify_all();
    if (wakeUp_)
        wakeUp_();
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
