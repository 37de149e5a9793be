#pragma once

#include <functional>
#include <string>

// What the template worker needs of the wizard, and nothing more.
namespace zz {

class TOVTemplate;
class TOVTemplateFolders;
class TPatchThread;

// The wizard's side of the template worker. Every operation runs on the UI thread, except
// PatchFolders and DestFolders, which the worker reads while the UI thread leaves them alone.
class TemplateWorkerHost {
public:
    virtual ~TemplateWorkerHost() = default;

    // Makes a wizard page the active one (2 insert_template, 3 finished).
    virtual void ShowPage(int index) = 0;
    // Appends a line (or CR LF separated lines) to the log; an empty text adds none.
    virtual void AddToLog(const std::string& line) = 0;
    // The error box; returns when the user has closed it.
    virtual void ShowError(const std::string& text) = 0;
    // The text of mainprogresstext.
    virtual void SetProgressText(const std::string& text) = 0;
    // The template the insert_template page asks the user to place.
    virtual void SetPromptTemplate(TOVTemplate* item) = 0;
    // The patch's folders; the worker renames their templates when the user asks for it.
    virtual TOVTemplateFolders& PatchFolders() = 0;
    // The destination collection held now: the wizard may replace it while the worker
    // waits for an answer.
    virtual TOVTemplateFolders& DestFolders() = 0;
    // The templates directory of the OVDATA directory being updated.
    virtual std::string CurrentTemplatesDir() = 0;
    // The end notification: the worker's Execute has returned.
    virtual void WorkerTerminated(TPatchThread& sender) = 0;
};

// Writes a collection to its directory on disk (the folder collection's UpdateOnDisk).
using TemplateFoldersWriter = std::function<void(TOVTemplateFolders&)>;

} // namespace zz
