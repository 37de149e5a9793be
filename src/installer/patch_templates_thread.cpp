#include "installer/patch_templates_thread.h"

#include "frame/run_mode.h"
#include "installer/answer_event.h"
#include "installer/installer_view.h"
#include "model/template_errors.h"
#include "model/template_folders.h"
#include "platform/text.h"

#include <utility>

namespace zz {

TPatchTemplatesThread::TPatchTemplatesThread(TemplateWorkerHost& host, UiThread& ui, UiPump& pump,
                                             Dialogs& dialogs, AnswerEvent& answer,
                                             TemplateFoldersWriter writeToDisk,
                                             InvalidNamePolicy invalidNames)
    : TPatchThread(host, ui, pump), dialogs_(dialogs), answer_(answer),
      writeToDisk_(std::move(writeToDisk)), invalidNames_(invalidNames) {
    Start();
}

TPatchTemplatesThread::~TPatchTemplatesThread() {
    // Execute uses this object's members up to its last step.
    EndThread();
}

void TPatchTemplatesThread::Stop() {
    RequestStop();
    answer_.Set();
    WaitFor();
}

void TPatchTemplatesThread::Execute() {
    try {
        TOVTemplateFolders& patch = host_.PatchFolders();
        const int total = patch.GetTemplateCount();
        int n = 1;
        for (const auto& folder : patch.Folders()) {
            const bool overwrite = folder->IsOverwrite();
            if (overwrite)
                if (TOVTemplateFolder* dest = host_.DestFolders().FindFolderByName(folder->Name))
                    dest->ClearTemplates();
            for (const auto& item : folder->Templates()) {
                if (StopRequested())
                    break;
                ProgressText =
                    Format("Processing template \"%s\" (%d/%d)", item->Name.c_str(), n, total);
                SyncProgressText();
                if (PlaceTemplate(*folder, *item, overwrite) == Placement::EndExecute)
                    return;
                ++n;
            }
        }
        if (!StopRequested())
            Synchronize([this] { FinishTemplates(); });
    } catch (const std::exception& error) {
        SyncError(error.what());
    }
}

TPatchTemplatesThread::Placement
TPatchTemplatesThread::PlaceTemplate(TOVTemplateFolder& folder, TOVTemplate& item, bool overwrite) {
    // overwrite is this template's own: an "Overwrite" answer covers only the template the
    // user was asked about.
    while (!StopRequested()) {
        try {
            if (folder.InstallMode == "prompt") {
                PromptForPlace(item);
                return Placement::Done;
            }
            TOVTemplateFolders& dest = host_.DestFolders();
            // A patch applied again is no conflict: the very template is there already.
            if (const TOVTemplate* same = dest.FindTemplateInPlace(item)) {
                SyncLog(TemplateInPlaceText(*same));
                return Placement::Done;
            }
            TOVTemplate& placed = dest.PlaceTemplate(item, overwrite);
            placed.Folder->DesiredPosition = folder.DesiredPosition;
            SyncLog(dest.GetLog());
            return Placement::Done;
        } catch (const OVExceptionTemplateAlreadyExists& error) {
            SyncError(error.what());
            return Placement::Done;
        } catch (const OVExceptionTemplateNameInvalid& error) {
            SyncError(error.what());
            if (invalidNames_ == InvalidNamePolicy::Skip)
                return Placement::Done;
            std::optional<std::string> name = AskNewName(item);
            if (!name)
                return Placement::EndExecute;
            item.Name = *name;
        } catch (const OVExceptionTemplateNameAlreadyExists& error) {
            switch (AskOverwriteOrRename(error.what())) {
            case OverwriteChoice::Overwrite:
                overwrite = true;
                break;
            case OverwriteChoice::Rename:
                // Cancel keeps the old name, so the same question comes again.
                if (std::optional<std::string> name = AskNewName(item))
                    item.Name = *name;
                break;
            case OverwriteChoice::Cancel:
                return Placement::Done;
            }
        }
    }
    return Placement::Done;
}

void TPatchTemplatesThread::PromptForPlace(TOVTemplate& item) {
    Synchronize([this, &item] { host_.SetPromptTemplate(&item); });
    // Showing the page resets the answer event. A wizard that closed before that has already
    // asked us to stop, and its wake-up was cleared by the reset: waiting would never end.
    SyncShowPage(kInsertTemplatePage);
    if (StopRequested())
        return;
    // The wizard puts the template into DestFolders before it sets the event.
    answer_.Wait();
    if (StopRequested())
        return;
    SyncShowPage(kFinishedPage);
}

std::optional<std::string> TPatchTemplatesThread::AskNewName(const TOVTemplate& item) {
    std::optional<std::string> name;
    Synchronize(
        [&] { name = dialogs_.InputBox("Rename template", "Rename template : ", item.Name); });
    return name;
}

OverwriteChoice TPatchTemplatesThread::AskOverwriteOrRename(const std::string& message) {
    const std::string text = message + "\r\n\r\nDo you want to overwrite or rename the template?";
    OverwriteChoice choice = OverwriteChoice::Cancel;
    Synchronize([&] { choice = dialogs_.AskOverwriteOrRename(text, kApplicationTitle); });
    return choice;
}

void TPatchTemplatesThread::FinishTemplates() {
    TOVTemplateFolders& dest = host_.DestFolders();
    dest.SetDirectory(host_.CurrentTemplatesDir());
    writeToDisk_(dest);
    LogLine = dest.GetLog();
    host_.AddToLog(LogLine);
}

} // namespace zz
