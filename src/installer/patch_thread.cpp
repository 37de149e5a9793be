#include "installer/patch_thread.h"

#include "installer/template_worker_host.h"
#include "installer/ui_pump.h"
#include "installer/ui_thread.h"

#include <exception>

namespace zz {

TPatchThread::TPatchThread(TemplateWorkerHost& host, UiThread& ui, UiPump& pump)
    : host_(host), ui_(ui), pump_(pump) {}

TPatchThread::~TPatchThread() {
    EndThread();
}

void TPatchThread::Start() {
    thread_ = std::thread([this] { Run(); });
}

void TPatchThread::Run() {
    try {
        Execute();
    } catch (const std::exception& error) {
        try {
            SyncError(error.what());
        } catch (const std::exception&) {
            // The error box itself failed: nothing is left to report it to.
        }
    }
    std::shared_ptr<EndState> state = state_;
    TPatchThread* self = this;
    TemplateWorkerHost& host = host_;
    state->ended.store(true);
    // The end notification may destroy the object: from here on only the locals are used.
    ui_.RunAndWait([state, self, &host] {
        if (!state->released && !state->waited) {
            state->notifying = true;
            try {
                self->DoTerminate();
            } catch (const std::exception& error) {
                host.ShowError(error.what());
            }
            state->notifying = false;
        }
        state->notified = true;
    });
}

void TPatchThread::EndThread() {
    state_->released = true;
    if (!thread_.joinable())
        return;
    if (state_->notifying) {
        // Destroyed by its own end notification: the thread waits for that call to return
        // and then ends without touching the object, so it cannot be joined here.
        thread_.detach();
        return;
    }
    JoinPumping();
}

void TPatchThread::JoinPumping() {
    // Inside its own end notification the thread's work is over, but it waits for that call.
    if (!thread_.joinable() || state_->notifying)
        return;
    // The worker may still hand calls to the UI thread, its end notification last; joining
    // without running them would block both threads.
    std::shared_ptr<EndState> state = state_;
    pump_.RunPendingUntil([&state] { return state->notified; });
    thread_.join();
}

void TPatchThread::WaitFor() {
    state_->waited = true;
    JoinPumping();
}

void TPatchThread::Stop() {
    RequestStop();
    WaitFor();
}

void TPatchThread::DoTerminate() {
    host_.WorkerTerminated(*this);
}

void TPatchThread::Synchronize(const std::function<void()>& work) {
    ui_.RunAndWait(work);
}

void TPatchThread::SyncShowPage(int page) {
    Action = page;
    Synchronize([this] { host_.ShowPage(Action); });
}

void TPatchThread::SyncLog(const std::string& text) {
    LogLine = text;
    Synchronize([this] { host_.AddToLog(LogLine); });
}

void TPatchThread::SyncError(const std::string& text) {
    ErrorText = text;
    Synchronize([this] { host_.ShowError(ErrorText); });
}

void TPatchThread::SyncProgressText() {
    Synchronize([this] { host_.SetProgressText(ProgressText); });
}

} // namespace zz
