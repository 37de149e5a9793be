#pragma once

#include "frame/dialogs.h"
#include "installer/patch_thread.h"
#include "installer/template_worker_host.h"

#include <optional>
#include <string>

// The worker that places a patch's templates into one OVDATA directory's template folders.
namespace zz {

class AnswerEvent;
class TOVTemplate;
class TOVTemplateFolder;

// What the worker does with a template whose name cannot become a file name.
enum class InvalidNamePolicy {
    AskNewName, // the rename input box; Cancel ends the directory's template work
    Skip        // nobody can answer (unattended): the template is skipped, its error counted
};

// Places every template of the host's PatchFolders into its DestFolders, asking the user
// where prompt templates go and how to resolve name conflicts, then writes the folders to
// disk (FinishTemplates). Created running.
class TPatchTemplatesThread final : public TPatchThread {
public:
    // Starts at once. answer is the wizard's AnswerEvent; writeToDisk the collection's disk
    // update. Questions and input boxes go through dialogs on the UI thread.
    TPatchTemplatesThread(TemplateWorkerHost& host, UiThread& ui, UiPump& pump, Dialogs& dialogs,
                          AnswerEvent& answer, TemplateFoldersWriter writeToDisk,
                          InvalidNamePolicy invalidNames = InvalidNamePolicy::AskNewName);
    ~TPatchTemplatesThread() override;

    // What the wizard does when it closes: requests the stop, sets the answer event so that
    // a waiting worker wakes, and waits for the end.
    void Stop() override;

protected:
    void Execute() override;

private:
    // How the placement of one template ended.
    enum class Placement { Done, EndExecute };

    // The placement loop of one template of folder.
    Placement PlaceTemplate(TOVTemplateFolder& folder, TOVTemplate& item, bool overwrite);
    // The insert_template handshake: the user places item, the wizard sets the answer event.
    void PromptForPlace(TOVTemplate& item);
    // The rename input box, on the UI thread; none when cancelled.
    std::optional<std::string> AskNewName(const TOVTemplate& item);
    // The overwrite/rename question about a name conflict, on the UI thread.
    OverwriteChoice AskOverwriteOrRename(const std::string& message);
    // UI thread: gives DestFolders the templates directory, writes it and logs its log.
    void FinishTemplates();

    Dialogs& dialogs_;
    AnswerEvent& answer_;
    TemplateFoldersWriter writeToDisk_;
    InvalidNamePolicy invalidNames_;
};

} // namespace zz
