#pragma once

#include "frame/patch_signature.h"
#include "installer/answer_event.h"
#include "installer/patch_state.h"
#include "installer/practices.h"
#include "installer/run_log.h"
#include "installer/template_step.h"
#include "model/template_folders.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The installer's run: applies a patch to the chosen OVDATA directories, then writes the
// client files and the shortcuts, keeping a log and an error count. Runs on the UI thread;
// only the template work runs on a worker, which reaches the engine through the UI thread.
namespace zz {

class Dialogs;
class InstallerView;
class UiThread;

// Caption and text of the question asked when a client file cannot be written.
inline constexpr const char* kFileSaveErrorCaption = "File Save Error";
inline constexpr const char* kFileSaveErrorAdvice =
    "Please close any applications which may be using this file and press Retry otherwise "
    "press Cancel to skip this file.\r\n\r\nYou may need to run this patch again with "
    "administrative privileges.";

// The refusal of an unsigned patch when only signed ones may be installed.
inline constexpr const char* kUnsignedRefusedText =
    "The patch is not signed, and -requiresigned accepts only signed patches.";

// What a dry run adds to the run's last log line.
inline constexpr const char* kDryRunEnding = " (dry run: nothing was written)";

class TInstallerEngine : public RunLog {
public:
    // Starts a command line without waiting; a result below 32 is a failure code.
    using Launcher = std::function<unsigned(std::string_view commandLine)>;
    // Removes a directory tree silently; failures are ignored.
    using TreeRemover = std::function<void(std::string_view directory)>;
    // Creates the shortcuts of the given lines, logging and counting through this engine's
    // AddToLog and LogError; the default is CreateShortcuts.
    using ShortcutCreator = std::function<void(const std::vector<std::string>& lines)>;
    // Asked with the chosen practices just before a run starts; false (after telling the user
    // why) keeps the run from starting, with nothing written.
    using RunGate = std::function<bool(const std::vector<TPractice>& chosen)>;

    TInstallerEngine(InstallerView& view, Dialogs& dialogs, UiThread& uiThread);
    // Stops a running worker first.
    ~TInstallerEngine() override;
    TInstallerEngine(const TInstallerEngine&) = delete;
    TInstallerEngine& operator=(const TInstallerEngine&) = delete;

    // Where the run hands the templates over: none leaves them alone.
    void SetTemplateStep(TemplateStep* step) { templateStep_ = step; }
    void SetShortcutCreator(ShortcutCreator creator) { shortcutCreator_ = std::move(creator); }
    // What must hold before a run starts (the wizard takes the installation lock there).
    void SetRunGate(RunGate gate) { runGate_ = std::move(gate); }
    // Registering components; the default launches nothing where no regsvr32 exists.
    void SetComponentLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
    // Emptying the script library; the default moves it to the trash.
    void SetTreeRemover(TreeRemover remover) { treeRemover_ = std::move(remover); }
    // A dry run reads and decides everything but writes nothing: each write, merge, rename,
    // creation and deletion the run would make is logged as "Would ..." instead.
    void SetDryRun(bool dryRun) { dryRun_ = dryRun; }
    bool DryRun() const { return dryRun_; }

    // Decides, before the document is read, whether a patch with this signature may be
    // installed. Throws "The patch signature is not valid : " and the reason for a signature
    // that does not verify, kUnsignedRefusedText for an unsigned patch when requireSigned;
    // otherwise the signature's state becomes the run log's second line.
    void AcceptSignature(const SignatureCheck& signature, bool requireSigned);
    // The wizard's form of it: a refusal goes to ShowError and answers false.
    bool ConfirmSignature(const SignatureCheck& signature, bool requireSigned);

    // Fills the patch state from the document text (see zz::ReadPatchDocument) and, when the
    // patch updates templates, builds PatchFolders (a damaged element is reported through
    // the dialogs and what was read of it is kept).
    void ReadPatchDocument(std::string text);
    const TPatchState& Patch() const { return patch_; }
    // The patch's template folders; null unless the patch updates templates. Built once, so
    // that a template the user renamed keeps its new name in the following directories.
    TOVTemplateFolders* PatchFolders() { return patchFolders_.get(); }

    // The wizard's first page for its practice list: a single practice is chosen at once,
    // then the readme page, else the run (one practice) or the practice page.
    void ShowFirstPage(const std::vector<TPractice>& practices);
    // Next on the readme page.
    void ReadmeNext(size_t practiceCount);
    // Next on the practice page with the ticked rows in list order; false (after the error
    // box) when none is ticked or the run gate refuses.
    bool PracticeNext(const std::vector<TPractice>& ticked);
    // Shows a page; the finished page starts the run the first time.
    void ShowPage(int page);

    void StartRun();
    // The steps of directory DirIndex; an error stops the run and is shown in an error box.
    void UpdateDirectory();
    void NextDirectory();
    // The worker's end, on the UI thread.
    void WorkerTerminated(const TemplateWorker* sender);
    // Stops a running worker and ends the run where it is (the wizard closes).
    void Close();

    // Merges the ini changes into dataDir's OVMAIN.INI, all of them or none; throws "Unable to
    // write to %s".
    void MergeIniChanges(std::string_view dataDir);
    void SaveClientFiles();

    // Appends non-empty text to the log, one line per CR LF separated part, then lets the
    // window process its messages.
    void AddToLog(const std::string& text) override;
    // Counts an error and logs "ERROR : " with the text.
    void LogError(const std::string& text) override;
    // A warning box with the application title.
    void ShowError(const std::string& text);
    // The text of mainprogresstext.
    void SetProgressText(const std::string& text);

    // The template folders of the current templates directory while its templates are placed
    // (null otherwise). The insert_template page replaces them with the user's placement
    // while the worker waits for the answer.
    TOVTemplateFolders* DestFolders() { return destFolders_.get(); }
    void SetDestFolders(std::unique_ptr<TOVTemplateFolders> folders) {
        destFolders_ = std::move(folders);
    }
    // The patch template the insert_template page asks the user to place.
    TOVTemplate* PromptTemplate() const { return promptTemplate_; }
    void SetPromptTemplate(TOVTemplate* item) { promptTemplate_ = item; }
    // The wizard's answer to a worker waiting on the insert_template page: reset when the page
    // is shown, set once the template is placed (and when the wizard closes).
    AnswerEvent& Answer() { return answerEvent_; }

    Dialogs& GetDialogs() { return dialogs_; }
    UiThread& GetUiThread() { return uiThread_; }
    const std::vector<std::string>& LogLines() const { return log_; }
    const std::vector<std::string>& DataDirs() const { return dataDirs_; }
    const std::vector<std::string>& TemplateDirs() const { return templateDirs_; }
    int DirIndex() const { return dirIndex_; }
    int ErrorCount() const { return errorCount_; }
    bool Started() const { return started_; }
    // True once the summary line is written.
    bool Finished() const { return finished_; }
    // True once an error or Close ended the run early.
    bool Stopped() const { return stopped_; }
    const std::string& CurrentDataDir() const { return currentDataDir_; }
    const std::string& CurrentScriptsDir() const { return currentScriptsDir_; }
    const std::string& CurrentLibDir() const { return currentLibDir_; }
    const std::string& CurrentTemplatesDir() const { return currentTemplatesDir_; }

private:
    void ChooseDirectories(const std::vector<TPractice>& practices);
    // True when the run gate lets the chosen practices' run start.
    bool RunMayStart() const;
    // Runs a run step; an escaping error stops the run in the standard error box.
    void Guarded(const std::function<void()>& step);
    void DoUpdateDirectory();
    void DoNextDirectory();
    void FinishRun();
    void UpdateScripts();
    void InstallScript(TWFScript& script);
    void UpdateScriptLibrary();
    void SaveClientFile(TOVFile& file);
    void PreviewClientFile(const TOVFile& file);

    InstallerView& view_;
    Dialogs& dialogs_;
    UiThread& uiThread_;
    TemplateStep* templateStep_ = nullptr;
    ShortcutCreator shortcutCreator_;
    RunGate runGate_;
    Launcher launcher_;
    TreeRemover treeRemover_;

    TPatchState patch_;
    std::string signatureLine_;
    std::unique_ptr<TOVTemplateFolders> patchFolders_;
    std::unique_ptr<TOVTemplateFolders> destFolders_;
    TOVTemplate* promptTemplate_ = nullptr;
    AnswerEvent answerEvent_;
    std::vector<TPractice> chosen_;
    std::vector<std::string> dataDirs_;
    std::vector<std::string> templateDirs_;
    int dirIndex_ = 0;
    int errorCount_ = 0;
    bool started_ = false;
    bool finished_ = false;
    bool stopped_ = false;
    bool dryRun_ = false;
    std::string currentDataDir_;
    std::string currentScriptsDir_;
    std::string currentLibDir_;
    std::string currentTemplatesDir_;
    std::unique_ptr<TemplateWorker> worker_;
    std::vector<std::string> log_;
};

} // namespace zz
