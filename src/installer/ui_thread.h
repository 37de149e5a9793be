#pragma once

#include <functional>

// The UI thread as seen from a worker: the synchronized call of the installer.
namespace zz {

// Runs functions on the UI thread for other threads. The GUI posts them to its event loop,
// a console run and the tests pump a queue on the main thread.
class UiThread {
public:
    virtual ~UiThread() = default;

    // Any thread: queues work to run on the UI thread and returns at once.
    virtual void Post(std::function<void()> work) = 0;
    // UI thread: runs posted work until done() holds, tested before each wait. Whoever makes
    // done() true from another thread posts something afterwards so that the wait wakes.
    virtual void RunPendingUntil(const std::function<bool()>& done) = 0;

    // Another thread: runs work on the UI thread and returns once it has run there; an
    // exception work raises is raised again here.
    void RunAndWait(const std::function<void()>& work);
};

} // namespace zz
