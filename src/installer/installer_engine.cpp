#include "installer/installer_engine.h"

#include "frame/dialogs.h"
#include "frame/locator.h"
#include "frame/run_mode.h"
#include "installer/ini_changes.h"
#include "installer/installer_view.h"
#include "installer/run_preview.h"
#include "installer/shortcuts.h"
#include "platform/error.h"
#include "platform/exe_resources.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/system_info.h"
#include "platform/text.h"
#include "platform/trash.h"

#include <exception>

namespace zz {

namespace {

constexpr const char* kMainIniTarget = "OVMAIN.INI";
// The launcher's first success value.
constexpr unsigned kLaunchSucceeded = 32;

// Components are registered with regsvr32, which has no counterpart here: the launch is
// skipped and counts as started.
unsigned SkipComponentRegistration(std::string_view) {
    return kLaunchSucceeded;
}

void MoveTreeToTrash(std::string_view directory) {
    DeleteToRecycleBin(directory);
}

} // namespace

TInstallerEngine::TInstallerEngine(InstallerView& view, Dialogs& dialogs, UiThread& uiThread)
    : view_(view), dialogs_(dialogs), uiThread_(uiThread),
      shortcutCreator_([this](const std::vector<std::string>& lines) {
          if (dryRun_)
              PreviewShortcuts(lines, *this);
          else
              CreateShortcuts(lines, *this);
      }),
      launcher_(SkipComponentRegistration), treeRemover_(MoveTreeToTrash) {}

TInstallerEngine::~TInstallerEngine() {
    Close();
}

void TInstallerEngine::AcceptSignature(const SignatureCheck& signature, bool requireSigned) {
    if (signature.State == SignatureState::Invalid)
        throw Exception(signature.StateText());
    if (signature.State == SignatureState::Unsigned && requireSigned)
        throw Exception(kUnsignedRefusedText);
    signatureLine_ = signature.StateText();
}

bool TInstallerEngine::ConfirmSignature(const SignatureCheck& signature, bool requireSigned) {
    try {
        AcceptSignature(signature, requireSigned);
        return true;
    } catch (const Exception& refusal) {
        ShowError(refusal.what());
        return false;
    }
}

void TInstallerEngine::ReadPatchDocument(std::string text) {
    patch_ = zz::ReadPatchDocument(std::move(text));
    patchFolders_.reset();
    if (patch_.UpdateTemplates)
        patchFolders_ = TOVTemplateFolders::CreateFromXml(patch_.TemplateFoldersXml, dialogs_);
}

// Navigation

void TInstallerEngine::ChooseDirectories(const std::vector<TPractice>& practices) {
    chosen_ = practices;
    dataDirs_.clear();
    templateDirs_.clear();
    for (const TPractice& practice : practices) {
        dataDirs_.push_back(practice.DataDir);
        templateDirs_.push_back(practice.TemplatesDir);
    }
}

bool TInstallerEngine::RunMayStart() const {
    return !runGate_ || runGate_(chosen_);
}

void TInstallerEngine::ShowFirstPage(const std::vector<TPractice>& practices) {
    if (practices.size() == 1)
        ChooseDirectories(practices);
    if (patch_.ShowReadme) {
        ShowPage(kReadmePage);
    } else if (practices.size() == 1) {
        // Refused: no page shows, and the wizard can only be closed.
        if (!RunMayStart())
            return;
        StartRun();
        ShowPage(kFinishedPage);
    } else {
        ShowPage(kPracticePage);
    }
}

void TInstallerEngine::ReadmeNext(size_t practiceCount) {
    if (practiceCount == 1) {
        // Refused: the readme page stays, and Next may be pressed again.
        if (!RunMayStart())
            return;
        StartRun();
        ShowPage(kFinishedPage);
    } else {
        ShowPage(kPracticePage);
    }
}

bool TInstallerEngine::PracticeNext(const std::vector<TPractice>& ticked) {
    ChooseDirectories(ticked);
    if (ticked.empty()) {
        ShowError("You must select at least one OVDATA directory to update!");
        return false;
    }
    if (!RunMayStart())
        return false;
    StartRun();
    ShowPage(kFinishedPage);
    return true;
}

void TInstallerEngine::ShowPage(int page) {
    // Reset before the page is up, so that an earlier answer cannot release the next wait.
    if (page == kInsertTemplatePage)
        answerEvent_.Reset();
    view_.ShowPage(page);
    if (page == kFinishedPage && !started_) {
        started_ = true;
        UpdateDirectory();
    }
}

// The run

void TInstallerEngine::StartRun() {
    errorCount_ = 0;
    dirIndex_ = 0;
    view_.SetProgressText("");
    view_.SetProgressMax(int(dataDirs_.size()));
    view_.ShowProgress();
    AddToLog(Format("ZIZoduz v%s started", GetFileVersionText(OwnExecutablePath()).c_str()));
    // Who signed the patch comes right after the start, so that a shared log shows it for
    // every run.
    if (!signatureLine_.empty())
        AddToLog(signatureLine_);
    if (dryRun_)
        AddToLog("Dry run: nothing is written.");
    view_.ProcessPendingMessages();
}

void TInstallerEngine::Guarded(const std::function<void()>& step) {
    if (stopped_)
        return;
    try {
        step();
    } catch (const std::exception& error) {
        // The run stops where it failed; the log so far stays on the finished page.
        stopped_ = true;
        dialogs_.MessageBox(error.what(), kApplicationTitle, DialogIcon::Error, DialogButtons::Ok,
                            false);
    }
}

void TInstallerEngine::UpdateDirectory() {
    Guarded([this] { DoUpdateDirectory(); });
}

void TInstallerEngine::NextDirectory() {
    Guarded([this] { DoNextDirectory(); });
}

void TInstallerEngine::DoUpdateDirectory() {
    if (size_t(dirIndex_) >= dataDirs_.size())
        return;
    view_.SetProgressText("");
    currentDataDir_ = dataDirs_[size_t(dirIndex_)];
    currentScriptsDir_ = GetScriptDir(currentDataDir_);
    currentLibDir_ = currentScriptsDir_.empty()
                         ? std::string()
                         : IncludeTrailingPathDelimiter(currentScriptsDir_) + "lib";
    currentTemplatesDir_ = templateDirs_[size_t(dirIndex_)];

    if (patch_.UpdateOvdata)
        AddToLog("Updating OVDATA : " + currentDataDir_);
    if (patch_.UpdateTemplates)
        AddToLog("Updating Templates : " + currentTemplatesDir_);
    if (patch_.UpdateScripts)
        AddToLog("Updating Scripts : " + currentScriptsDir_);
    if (patch_.UpdateClient)
        AddToLog("Updating Client : " + ExcludeTrailingPathDelimiter(GetClientDir()));

    view_.SetProgressText("Updating");
    view_.SetProgressPosition(dirIndex_ + 1);
    view_.ProcessPendingMessages();

    // Each pump may have closed the wizard: a closed run writes nothing more.
    if (!stopped_ && patch_.UpdateOvdata)
        MergeIniChanges(currentDataDir_);
    if (!stopped_ && patch_.UpdateScripts)
        UpdateScripts();
    if (!stopped_ && patch_.UpdateTemplates && !worker_ && templateStep_)
        worker_ = templateStep_->Start(*this);
    if (!stopped_ && !worker_)
        DoNextDirectory();
}

void TInstallerEngine::UpdateScripts() {
    // Without a scripts directory the files would land relative to the working directory, and
    // a replace-all would empty a "lib" there.
    if (currentScriptsDir_.empty())
        throw Exception("Unable to locate script directory.");
    if (patch_.PatchScripts) {
        patch_.PatchScripts->SetDirectory(currentScriptsDir_);
        for (const auto& script : patch_.PatchScripts->Scripts())
            if (!stopped_)
                InstallScript(*script);
    }
    if (!stopped_ && patch_.PatchScriptLib)
        UpdateScriptLibrary();
}

void TInstallerEngine::InstallScript(TWFScript& script) {
    if (dryRun_) {
        const bool exists = FileExists(script.GetFullPath());
        AddToLog(FileWritePreview("Would write", script, exists));
        if (!OverwriteAllows(script.GetOverwrite(), exists))
            return; // its companion files go with it
        for (const auto& file : script.Templates())
            AddToLog(FileWritePreview("Would write", *file));
        for (const auto& file : script.DataFiles())
            AddToLog(FileWritePreview("Would write", *file));
        return;
    }
    if (!script.ShouldWrite())
        return;
    // A script keeps its log across directories: only this install's lines belong here.
    const size_t logged = script.Log().size();
    script.Install();
    for (size_t i = logged; i < script.Log().size(); ++i)
        AddToLog(script.Log()[i]);
}

void TInstallerEngine::UpdateScriptLibrary() {
    TOVScriptLib& library = *patch_.PatchScriptLib;
    library.SetDirectory(currentLibDir_);
    const bool emptied = library.ReplaceAll();
    if (emptied) {
        if (!dryRun_)
            treeRemover_(currentLibDir_);
        else if (DirExists(currentLibDir_))
            AddToLog("Would move " + currentLibDir_ + " to the recycle bin");
    }
    for (const auto& file : library.Files()) {
        if (dryRun_) {
            // After the library is emptied nothing stands in any file's way.
            const bool exists = !emptied && FileExists(file->GetFullPath());
            AddToLog(FileWritePreview("Would write", *file, exists));
            continue;
        }
        if (!file->ShouldWrite())
            continue;
        file->WriteToDisk();
        AddToLog(file->GetStatus());
    }
}

void TInstallerEngine::WorkerTerminated(const TemplateWorker* sender) {
    if (worker_ && sender == worker_.get())
        worker_.reset();
    if (!worker_ && !finished_)
        NextDirectory();
}

void TInstallerEngine::DoNextDirectory() {
    if (stopped_)
        return;
    destFolders_.reset();
    promptTemplate_ = nullptr;
    ++dirIndex_;
    if (size_t(dirIndex_) < dataDirs_.size())
        DoUpdateDirectory();
    else
        FinishRun();
}

void TInstallerEngine::FinishRun() {
    SaveClientFiles();
    if (shortcutCreator_ && !patch_.Shortcuts.empty())
        shortcutCreator_(patch_.Shortcuts);
    // A dry run says so on its last line too: a log read from the end must not pass for a run.
    const std::string suffix = dryRun_ ? kDryRunEnding : "";
    if (errorCount_ >= 1)
        AddToLog(Format("ZIZoduz finished with %d error(s)", errorCount_) + suffix);
    else
        AddToLog("ZIZoduz finished" + suffix);
    finished_ = true;
    view_.SetCancelCaption("Finished", true);
    ShowPage(kFinishedPage);
}

void TInstallerEngine::Close() {
    // Once the wizard closes, the run ends: the worker's end notification must not carry it on.
    stopped_ = true;
    if (worker_) {
        worker_->Stop();
        worker_.reset();
    }
}

// Steps

void TInstallerEngine::MergeIniChanges(std::string_view dataDir) {
    if (patch_.IniChanges.empty())
        return;
    const std::string target = IncludeTrailingPathDelimiter(dataDir) + kMainIniTarget;
    const std::string before = ReadProfileForUpdate(target);
    const TIniMerge merge = MergeIniText(before, ParseIniChanges(patch_.IniChanges), target);
    if (dryRun_) {
        for (const std::string& line : IniMergePreview(target, FileExists(target), merge))
            AddToLog(line);
        return;
    }
    if (merge.Text != before)
        ReplaceProfile(target, merge.Text);
    AddToLog("Updated " + target);
}

void TInstallerEngine::SaveClientFiles() {
    for (const auto& file : patch_.ClientFiles) {
        try {
            if (dryRun_)
                PreviewClientFile(*file);
            else
                SaveClientFile(*file);
        } catch (const std::exception& error) {
            view_.SetBusyCursor(false);
            LogError(error.what());
        }
    }
    view_.SetBusyCursor(false);
}

void TInstallerEngine::SaveClientFile(TOVFile& file) {
    const std::string path = file.GetFullPath();
    AddToLog("Saving " + path);
    // On Windows a file held open by another program cannot be replaced; here any failure to
    // write gets the same question, since the person can often remove its cause.
    for (;;) {
        view_.SetBusyCursor(true);
        try {
            file.WriteToDisk();
            break;
        } catch (const ELinkRefused&) {
            throw;
        } catch (const Exception& error) {
            view_.SetBusyCursor(false);
            const std::string question =
                std::string(error.what()) + "\r\n\r\n" + kFileSaveErrorAdvice;
            if (!dialogs_.AskRetryOrCancel(question, kFileSaveErrorCaption))
                throw Exception("Unable to save file " + path);
        }
    }
    if (file.Register()) {
        AddToLog("Registering");
        const unsigned result = launcher_(Format("regsvr32 /s \"%s\"", path.c_str()));
        if (result < kLaunchSucceeded)
            throw Exception(
                Format("An error %u occurred while registering %s", result, path.c_str()));
    }
}

void TInstallerEngine::PreviewClientFile(const TOVFile& file) {
    const std::string path = file.GetFullPath();
    const bool exists = FileExists(path);
    AddToLog(FileWritePreview("Would save", file, exists));
    if (file.Register())
        AddToLog("Would register " + path);
}

// Log and messages

void TInstallerEngine::SetProgressText(const std::string& text) {
    view_.SetProgressText(text);
}

void TInstallerEngine::AddToLog(const std::string& text) {
    if (!text.empty()) {
        size_t start = 0;
        for (;;) {
            const size_t end = text.find("\r\n", start);
            const std::string line(text.substr(start, end - start));
            log_.push_back(line);
            view_.AddLogLine(line);
            // a final line break ends the last line rather than starting an empty one
            if (end == std::string::npos || end + 2 == text.size())
                break;
            start = end + 2;
        }
    }
    view_.ProcessPendingMessages();
}

void TInstallerEngine::LogError(const std::string& text) {
    ++errorCount_;
    AddToLog("ERROR : " + text);
}

void TInstallerEngine::ShowError(const std::string& text) {
    dialogs_.MessageBox(text, kApplicationTitle, DialogIcon::Warning, DialogButtons::Ok, false);
}

} // namespace zz
