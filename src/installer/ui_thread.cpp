#include "installer/ui_thread.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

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

void UiThread::RunAndWait(const std::function<void()>& work) {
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
    std::unique_lock lock(call->mutex);
    call->ran.wait(lock, [&call] { return call->done; });
    if (call->error)
        std::rethrow_exception(call->error);
}

} // namespace zz
