#include "installer/patch_thread.h"

#include "installer/template_worker_host.h"
#include "installer/ui_thread.h"

#include <exception>

namespace zz {

TPatchThread::TPatchThread(TemplateWorkerHost& host, UiThread& ui) : host_(host), ui_(ui) {}

TPatchThread::~TPatchThread() {
    EndThread();
}

void TPatchThread::EndThread() {
    state_->released = true;
    JoinPumping();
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
    UiThread& ui = ui_;
    // From here on the UI thread may destroy the object: only the locals are used.
    state->ended.store(true);
    ui.Post([state, self] {
        if (!state->released && !state->waited)
            self->DoTerminate();
    });
}

void TPatchThread::JoinPumping() {
    if (!thread_.joinable())
        return;
    // The worker may still hand calls to the UI thread before it ends; joining without
    // running them would block both threads.
    std::shared_ptr<EndState> state = state_;
    ui_.RunPendingUntil([&state] { return state->ended.load(); });
    thread_.join();
}

void TPatchThread::WaitFor() {
    state_->waited = true;
    JoinPumping();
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
