#pragma once

#include <functional>

// The UI thread's side of a wait for a worker that may still hand it calls.
namespace zz {

// Lets the UI thread run the calls other threads hand over (UiThread::RunAndWait) while it
// waits for something; joining a worker without it would block both threads.
class UiPump {
public:
    virtual ~UiPump() = default;
    // UI thread: runs handed-over calls until done() holds, tested before each wait. Whoever
    // makes done() true from another thread hands over a call afterwards to wake the wait.
    virtual void RunPendingUntil(const std::function<bool()>& done) = 0;
};

} // namespace zz
