#include "installer/template_worker_step.h"

#include "installer/installer_engine.h"
#include "installer/patch_templates_thread.h"
#include "installer/patch_thread.h"
#include "model/template_backup.h"
#include "model/template_folders.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/locale_time.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace zz {

std::string TemplateBackupComment(const std::tm& now, const std::array<std::string, 12>& months) {
    const std::string& month =
        months.at(size_t(now.tm_mon < 0 || now.tm_mon > 11 ? 0 : now.tm_mon));
    const std::string date = Format("%02d %s %04d", now.tm_mday, month.c_str(), now.tm_year + 1900);
    const std::string time = Format("%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return Format("Backup by ZIZoduz on %s at %s", date.c_str(), time.c_str());
}

// The host

void EngineWorkerHost::ShowPage(int index) {
    engine_.ShowPage(index);
}

void EngineWorkerHost::AddToLog(const std::string& line) {
    engine_.AddToLog(line);
}

void EngineWorkerHost::ShowError(const std::string& text) {
    engine_.ShowError(text);
}

void EngineWorkerHost::SetProgressText(const std::string& text) {
    engine_.SetProgressText(text);
}

void EngineWorkerHost::SetPromptTemplate(TOVTemplate* item) {
    engine_.SetPromptTemplate(item);
}

TOVTemplateFolders& EngineWorkerHost::PatchFolders() {
    return *engine_.PatchFolders();
}

TOVTemplateFolders& EngineWorkerHost::DestFolders() {
    return *engine_.DestFolders();
}

std::string EngineWorkerHost::CurrentTemplatesDir() {
    return engine_.CurrentTemplatesDir();
}

void EngineWorkerHost::WorkerTerminated(TPatchThread& sender) {
    engine_.WorkerTerminated(&sender);
}

// The step

std::unique_ptr<TemplateWorker> TemplateWorkerStep::Start(TInstallerEngine& engine) {
    TOVTemplateFolders* patchFolders = engine.PatchFolders();
    if (!patchFolders)
        return nullptr;
    engine.SetDestFolders(TOVTemplateFolders::CreateFromDir(engine.CurrentTemplatesDir()));
    TOVTemplateFolders& dest = *engine.DestFolders();
    const std::string backup =
        IncludeTrailingPathDelimiter(engine.CurrentDataDir()) + kTemplateBackupName;
    if (engine.DryRun()) {
        const std::string file =
            ReplaceBackupDate(backup, BackupDateText(LocalTimeNow(), AbbreviatedMonthNames()));
        CheckLinksOnPath(file);
        engine.AddToLog("Would back up the templates to " + file);
    } else
        dest.SaveBackup(backup, TemplateBackupComment(LocalTimeNow(), AbbreviatedMonthNames()));
    if (patchFolders->DeleteAllBeforeUpdate)
        dest.DeleteAll();
    // Stateless but for the engine: kept here, so that it outlives the worker's last call.
    if (!host_ || &host_->Engine() != &engine)
        host_ = std::make_unique<EngineWorkerHost>(engine);
    TemplateFoldersWriter writer = [this](TOVTemplateFolders& folders) { WriteToDisk(folders); };
    if (engine.DryRun())
        writer = [&engine](TOVTemplateFolders& folders) {
            for (const std::string& line : folders.PreviewUpdateOnDisk())
                engine.AddToLog(line);
        };
    return std::make_unique<TPatchTemplatesThread>(*host_, engine.GetUiThread(), pump_,
                                                   engine.GetDialogs(), engine.Answer(),
                                                   std::move(writer), invalidNames_);
}

void TemplateWorkerStep::WriteToDisk(TOVTemplateFolders& folders) const {
    if (remover_)
        folders.RecycleDirectory = remover_;
    folders.UpdateOnDisk();
}

} // namespace zz
