#pragma once

#include "installer/patch_templates_thread.h"
#include "installer/template_step.h"
#include "installer/template_worker_host.h"
#include "model/template_disk_entries.h"

#include <array>
#include <ctime>
#include <memory>
#include <string>

// The template step of the run: a directory's folders are loaded, backed up and handed to the
// template placement worker.
namespace zz {

class UiPump;

// The relative name of a directory's template backup below its OVDATA directory.
inline constexpr const char* kTemplateBackupName = "backup/labels_%ts%.xml";

// The backup's comment for a moment: "Backup by ZIZoduz on dd mmm yyyy at hh:nn:ss".
std::string TemplateBackupComment(const std::tm& now, const std::array<std::string, 12>& months);

// The wizard's side of the worker, carried out by the run engine.
class EngineWorkerHost final : public TemplateWorkerHost {
public:
    explicit EngineWorkerHost(TInstallerEngine& engine) : engine_(engine) {}
    TInstallerEngine& Engine() const { return engine_; }

    void ShowPage(int index) override;
    void AddToLog(const std::string& line) override;
    void ShowError(const std::string& text) override;
    void SetProgressText(const std::string& text) override;
    void SetPromptTemplate(TOVTemplate* item) override;
    TOVTemplateFolders& PatchFolders() override;
    TOVTemplateFolders& DestFolders() override;
    std::string CurrentTemplatesDir() override;
    void WorkerTerminated(TPatchThread& sender) override;

private:
    TInstallerEngine& engine_;
};

// Starts a TPatchTemplatesThread for the engine's current directory. The step serves one
// engine at a time and must outlive the workers it starts (keep it longer than the engine).
class TemplateWorkerStep final : public TemplateStep {
public:
    // pump runs the calls the worker hands to the engine's UI thread while the UI thread
    // waits for the worker (the same thread object as the engine's UiThread).
    explicit TemplateWorkerStep(UiPump& pump) : pump_(pump) {}

    // Deletes stale directories of the disk update instead of the recycle bin (tests).
    void SetDirectoryRemover(DirectoryRemover remover) { remover_ = std::move(remover); }
    // What the workers do with a template name that cannot be used.
    void SetInvalidNamePolicy(InvalidNamePolicy policy) { invalidNames_ = policy; }

    // Loads the folders of engine.CurrentTemplatesDir() as the engine's DestFolders, writes
    // the backup below engine.CurrentDataDir(), empties them when the patch asks for it and
    // starts the worker. In the engine's dry run the backup and the disk update are logged as
    // "Would ..." lines instead.
    std::unique_ptr<TemplateWorker> Start(TInstallerEngine& engine) override;

private:
    // Writes a collection to its directory on disk.
    void WriteToDisk(TOVTemplateFolders& folders) const;

    UiPump& pump_;
    DirectoryRemover remover_;
    InvalidNamePolicy invalidNames_ = InvalidNamePolicy::AskNewName;
    std::unique_ptr<EngineWorkerHost> host_;
};

} // namespace zz
