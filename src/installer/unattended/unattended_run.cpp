#include "installer/unattended/unattended_run.h"

#include "frame/payload.h"
#include "frame/signed_payload.h"
#include "installer/installation_lock.h"
#include "installer/installer_engine.h"
#include "installer/practices.h"
#include "installer/queued_ui_thread.h"
#include "installer/template_worker_step.h"
#include "installer/unattended/console_dialogs.h"
#include "installer/unattended/console_log.h"
#include "installer/unattended/log_target.h"
#include "installer/unattended/options.h"
#include "installer/unattended/practice_choice.h"
#include "model/template_folders.h"
#include "platform/exe_resources.h"
#include "platform/text.h"

#include <exception>
#include <iostream>
#include <memory>

namespace zz {
namespace {

// Nobody watches the document being read.
class NoPayloadProgress final : public PayloadProgress {
public:
    void SetProgressMax(int64_t) override {}
    void SetProgressPosition(int64_t) override {}
    void AdvanceProgress(int64_t) override {}
};

// The console view, remembering when the run waits on the insert_template page.
class UnattendedView final : public ConsoleInstallerView {
public:
    using ConsoleInstallerView::ConsoleInstallerView;
    void ShowPage(int page) override { promptShown_ = page == kInsertTemplatePage; }
    bool PromptShown() const { return promptShown_; }
    void ClearPrompt() { promptShown_ = false; }

private:
    bool promptShown_ = false;
};

// The answer a person would give on the insert_template page: the template goes into the
// -promptfolder folder, or is skipped and counted when there is none.
void PlacePromptTemplate(TInstallerEngine& engine, const UnattendedOptions& options) {
    TOVTemplate* item = engine.PromptTemplate();
    TOVTemplateFolders* dest = engine.DestFolders();
    if (item != nullptr && dest != nullptr) {
        if (options.PromptFolder.empty()) {
            engine.LogError(PromptTemplateSkippedText(item->Name));
        } else {
            try {
                TOVTemplateFolder* folder = dest->FindFolderByName(options.PromptFolder);
                TOVTemplate* same = folder ? folder->FindTemplateByName(item->Name) : nullptr;
                if (same != nullptr && same->GetData() == item->GetData()) {
                    // Placed by an earlier run of the same patch: nothing to do, no conflict.
                    engine.AddToLog(TemplateInPlaceText(*same));
                    engine.Answer().Set();
                    return;
                }
                if (folder == nullptr)
                    folder = &dest->AddFolder(options.PromptFolder, false);
                folder->AddTemplate(item->Name, item->GetData(),
                                    options.Conflict == ConflictPolicy::Overwrite);
            } catch (const std::exception& error) {
                engine.LogError(error.what());
            }
        }
    }
    // Releases the worker whatever happened to the template, or it would wait for ever.
    engine.Answer().Set();
}

} // namespace

bool IsUnattendedRun(const CommandLine& commandLine) {
    // -dryrun alone is taken here too, to be refused: it must never reach the wizard.
    return commandLine.HasSwitch("silent", kWindowSwitchChars) ||
           commandLine.HasSwitch("dryrun", kWindowSwitchChars);
}

int RunUnattended(const CommandLine& commandLine, std::ostream& out, std::ostream& errors) {
    // Everything before the run itself refuses with status 1 and leaves the disk alone.
    UnattendedOptions options;
    std::string document;
    try {
        CheckArguments(commandLine, kUnattendedSwitches);
        RequireXmlFile(commandLine);
        CheckInstallation();
        options = ParseUnattendedOptions(commandLine);
        document = commandLine.SwitchValue("xml");
        if (document.empty())
            document = OwnExecutablePath();
        CheckLogTarget(options.LogFile, RunFiles{{document}, {}});
    } catch (const std::exception& error) {
        errors << ConsoleText(error.what()) << "\n";
        return UnattendedExitStatus(false, 0);
    }
    // The log file is opened once it is known not to be a file of the run.
    const auto log = std::make_unique<ConsoleLog>(out, errors);

    // Declared in this order: the engine stops its worker before the step and the UI thread go,
    // and the locks go last.
    std::vector<std::unique_ptr<RunLock>> locks;
    ConsoleDialogs dialogs(options.Conflict, errors);
    UnattendedView view(*log);
    QueuedUiThread uiThread;
    TemplateWorkerStep templateStep(uiThread);
    templateStep.SetInvalidNamePolicy(InvalidNamePolicy::Skip);
    TInstallerEngine engine(view, dialogs, uiThread);
    engine.SetTemplateStep(&templateStep);
    engine.SetDryRun(options.DryRun);

    std::vector<TPractice> chosen;
    bool logRefused = false;
    try {
        NoPayloadProgress progress;
        // The signature is judged before a byte of the document is read.
        StoredPayload payload = ReadInstallerStoredPayload(commandLine);
        engine.AcceptSignature(payload.Signature, options.RequireSigned);
        engine.ReadPatchDocument(UnpackPayload(std::move(payload), progress));
        // A damaged element was reported (to standard error) while the rest was read.
        if (dialogs.ReportedCount() > 0)
            return UnattendedExitStatus(false, 0);
        chosen = ChoosePractices(options, ListNamedPractices());
        logRefused = true;
        CheckLogTarget(options.LogFile, FilesOfTheRun(document, engine, chosen));
    } catch (const std::exception& error) {
        // A refusal reaches a log shared by many machines too, unless the log is what is wrong.
        try {
            if (!logRefused)
                log->OpenFile(options.LogFile);
        } catch (const std::exception& openError) {
            errors << ConsoleText(openError.what()) << "\n";
        }
        log->WriteRefusal(error.what());
        return UnattendedExitStatus(false, 0);
    }
    try {
        log->OpenFile(options.LogFile);
    } catch (const std::exception& error) {
        errors << ConsoleText(error.what()) << "\n";
        return UnattendedExitStatus(false, 0);
    }
    // One run at a time per installation, from before the first write to the end.
    try {
        locks = LockPractices(
            chosen, InstallationLockWait(), [&log](const std::string& line) { log->AddLine(line); },
            options.DryRun);
    } catch (const std::exception& error) {
        log->WriteRefusal(error.what());
        return UnattendedExitStatus(false, 0);
    }

    if (engine.Patch().ShowReadme)
        log->WriteReadme(engine.Patch().ReadmeText);
    // From here on every reported text is an error of the run, in its log and its count.
    dialogs.SetLog(&engine);

    engine.PracticeNext(chosen);
    for (;;) {
        uiThread.RunPendingUntil(
            [&] { return engine.Finished() || engine.Stopped() || view.PromptShown(); });
        if (!view.PromptShown())
            break;
        view.ClearPrompt();
        PlacePromptTemplate(engine, options);
    }
    // An error that stopped the run was counted; the last line tells, as a finished run's does.
    if (!engine.Finished())
        engine.AddToLog(Format("ZIZoduz stopped with %d error(s)", engine.ErrorCount()) +
                        (engine.DryRun() ? kDryRunEnding : ""));
    return UnattendedExitStatus(true, engine.ErrorCount() + log->WriteFailures());
}

int RunUnattended(const CommandLine& commandLine) {
    return RunUnattended(commandLine, std::cout, std::cerr);
}

} // namespace zz
