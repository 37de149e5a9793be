// What a disk update of the template folders would do, without doing it.
#include "model/template_folders.h"
#include "model/template_rehearsal_disk.h"

#include <string>
#include <utility>
#include <vector>

namespace zz {
namespace {

// Puts back the Status texts of folders and templates when it goes: the update records in
// them what it did, and a rehearsal did nothing.
class StatusKeeper {
public:
    explicit StatusKeeper(const TOVTemplateFolders& folders) {
        for (const auto& folder : folders.Folders()) {
            Keep(folder->Status);
            for (const auto& item : folder->Templates())
                Keep(item->Status);
        }
    }
    ~StatusKeeper() {
        for (auto& [status, text] : kept_)
            *status = std::move(text);
    }
    StatusKeeper(const StatusKeeper&) = delete;
    StatusKeeper& operator=(const StatusKeeper&) = delete;

private:
    void Keep(std::string& status) { kept_.emplace_back(&status, status); }

    // Folders and the templates in their lists stay alive through an update (only replaced
    // templates are freed), so the pointers stay valid.
    std::vector<std::pair<std::string*, std::string>> kept_;
};

} // namespace

std::vector<std::string> TOVTemplateFolders::PreviewUpdateOnDisk() {
    std::vector<std::string> roots{Directory};
    for (const auto& folder : folders_)
        roots.push_back(folder->ParentDirectory);
    RehearsalTemplateDisk disk(roots);
    const StatusKeeper keeper(*this);
    UpdateOnDisk(disk);
    return disk.Lines();
}

} // namespace zz
