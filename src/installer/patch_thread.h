#pragma once

#include "installer/template_step.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// The installer's worker thread base: it reaches the wizard only through synchronized calls.
namespace zz {

class TemplateWorkerHost;
class UiPump;
class UiThread;

// A worker whose window changes run on the UI thread, each one blocking the worker until it
// has run there. It is created on the UI thread and stopped and destroyed there.
class TPatchThread : public TemplateWorker {
public:
    TPatchThread(TemplateWorkerHost& host, UiThread& ui, UiPump& pump);
    // UI thread. The thread must be able to end without further answers (stop requested and
    // woken, or already ended); synchronized calls still run meanwhile. The end notification
    // of a destroyed thread is dropped.
    ~TPatchThread() override;
    TPatchThread(const TPatchThread&) = delete;
    TPatchThread& operator=(const TPatchThread&) = delete;

    // Requests the stop and waits for the end (WaitFor).
    void Stop() override;
    // Tells the worker to stop at its next test; only the wizard asks, when it closes.
    void RequestStop() { stopRequested_.store(true); }
    bool StopRequested() const { return stopRequested_.load(); }
    // True once Execute has returned.
    bool Finished() const { return state_->ended.load(); }
    // UI thread: runs the synchronized calls until the thread has ended, then joins. The end
    // notification is not run for a thread that was waited for: its waiter ends it.
    void WaitFor();

    int Action = 0;           // page index for SyncShowPage
    std::string LogLine;      // text for SyncLog
    std::string ErrorText;    // text for SyncError
    std::string ProgressText; // per-template progress text for SyncProgressText

protected:
    // UI thread: drops the end notification and ends the thread. The most derived destructor
    // calls it first, so that Execute never meets a half-destroyed object.
    void EndThread();
    // Starts the thread; the most derived constructor calls it last, so that Execute never
    // meets a half-built object.
    void Start();
    // The end notification, on the UI thread after Execute has returned: the host's
    // WorkerTerminated. It may destroy the thread object.
    virtual void DoTerminate();
    // The work of the thread.
    virtual void Execute() = 0;

    // Runs work on the UI thread and waits for it; its error is raised here.
    void Synchronize(const std::function<void()>& work);
    // Shows a wizard page.
    void SyncShowPage(int page);
    // Adds text to the log.
    void SyncLog(const std::string& text);
    // Shows an error box and waits until the user has closed it.
    void SyncError(const std::string& text);
    // Shows ProgressText in mainprogresstext.
    void SyncProgressText();

    TemplateWorkerHost& host_;
    UiThread& ui_;
    UiPump& pump_;

private:
    // Shared with the end notification, which outlives the thread object when it destroys it.
    struct EndState {
        std::atomic<bool> ended{false}; // Execute has returned (worker writes)
        bool notified = false;          // the end notification has run or been dropped (UI)
        bool notifying = false;         // the end notification is running (UI)
        bool released = false;          // the thread object is being destroyed (UI)
        bool waited = false;            // WaitFor took over the end (UI)
    };

    // The thread function: Execute, then the end notification on the UI thread.
    void Run();
    // Runs the synchronized calls until the end notification is done, then joins.
    void JoinPumping();

    std::shared_ptr<EndState> state_ = std::make_shared<EndState>();
    std::atomic<bool> stopRequested_{false};
    std::thread thread_;
};

} // namespace zz
