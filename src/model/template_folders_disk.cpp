// Reading a templates directory into folders, backing it up and writing it back.
#include "model/template_backup.h"
#include "model/template_disk_entries.h"
#include "model/template_folders.h"
#include "model/template_update_disk.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/locale_time.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trash.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>

namespace zz {
namespace {

constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 9;

// The index a desired position asks for: digits only; nothing otherwise ("last", empty).
std::optional<size_t> DesiredIndex(std::string_view text) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number too large for any index stays where it is, as any index past the end does.
    if (error != std::errc() || end != text.data() + text.size())
        return SIZE_MAX;
    return value;
}

} // namespace

TOVTemplateFolders::TOVTemplateFolders() : RecycleDirectory(DeleteToRecycleBin) {}

std::unique_ptr<TOVTemplateFolders> TOVTemplateFolders::CreateFromDir(std::string_view directory) {
    auto folders = std::make_unique<TOVTemplateFolders>();
    folders->LoadFromDir(directory);
    return folders;
}

void TOVTemplateFolders::LoadFromDir(std::string_view directory) {
    folders_.clear();
    SetDirectory(IncludeTrailingPathDelimiter(directory));
    folders_.push_back(TOVTemplateFolder::CreateFromDir(Directory, true, 0, ""));
    int position = 1;
    for (int number = kFirstNumber; number <= kLastNumber; ++number)
        for (const std::string& name :
             ListEntryNames(Directory, Format("%d_*", number), EntryKind::Directories, true))
            folders_.push_back(
                TOVTemplateFolder::CreateFromDir(Directory, false, position++, name));
}

void TOVTemplateFolders::DeleteAll() {
    for (size_t i = folders_.size(); i-- > 0;) {
        if (folders_[i]->IsMain)
            folders_[i]->ClearTemplates();
        else
            folders_.erase(folders_.begin() + std::ptrdiff_t(i));
    }
}

std::string TOVTemplateFolders::SaveBackup(std::string_view pathPattern, std::string_view comment) {
    return SaveBackup(pathPattern, comment,
                      BackupDateText(LocalTimeNow(), AbbreviatedMonthNames()));
}

std::string TOVTemplateFolders::SaveBackup(std::string_view pathPattern, std::string_view comment,
                                           std::string_view dateText) {
    // The content first: a template that cannot be read leaves no backup file behind, and
    // the caller knows there is no way back before anything changes.
    const std::string content =
        "<?xml version=\"1.0\"?>\r\n" + GetXml(false, UnlistedTemplateFilesXml(*this), comment);
    std::string path = ReplaceBackupDate(pathPattern, dateText);
    const std::string directory = ExtractFilePath(path);
    if (!directory.empty() && !DirExists(directory))
        (void)CreateDir(directory); // a failure shows when the file is written
    path = FreeBackupPath(path);
    WriteWholeFile(path, content);
    return path;
}

void TOVTemplateFolders::SetPositionsByDesiredPositions() {
    bool moved = true;
    while (moved) {
        moved = false;
        for (const auto& folder : folders_) {
            const auto index = DesiredIndex(folder->DesiredPosition);
            if (folder->IsMain || !index || *index >= folders_.size())
                continue;
            TOVTemplateFolder& item = *folder;
            MoveFolder(item, *folders_[*index], true);
            item.DesiredPosition.clear();
            moved = true;
            break; // the list changed: a new pass starts from the first folder
        }
    }
}

void TOVTemplateFolders::UpdateOnDisk() {
    LiveTemplateDisk disk(RecycleDirectory);
    UpdateOnDisk(disk);
}

void TOVTemplateFolders::UpdateOnDisk(TemplateUpdateDisk& disk) {
    if (Directory.empty())
        throw Exception("The template folders have no templates directory to be written to.");
    SetPositionsByDesiredPositions();
    Renumber();

    // Where each folder's directory lies now.
    const size_t count = folders_.size();
    std::vector<std::string> current(count);
    for (size_t i = 0; i < count; ++i)
        if (!folders_[i]->IsMain && !folders_[i]->DiskDirName.empty())
            current[i] = folders_[i]->GetCurrentDirectory();
    for (size_t i = 0; i < count; ++i) {
        TOVTemplateFolder& folder = *folders_[i];
        if (!folder.IsMain) {
            // A later folder whose directory holds the name this one takes is moved out of the
            // way first, or its templates would go to the recycle bin as a leftover.
            const std::string target = folder.GetFullPath();
            for (size_t j = i + 1; j < count; ++j) {
                if (current[j].empty() || !disk.SameEntry(current[j], target) ||
                    (!current[i].empty() && disk.SameEntry(current[i], current[j])))
                    continue;
                std::string aside;
                if (!disk.MoveAside(current[j], aside)) {
                    const std::string error = disk.LastError();
                    throw Exception(
                        Format("Unable to rename template folder from \"%s\" to \"%s\". Error : %s",
                               current[j].c_str(), aside.c_str(), error.c_str()));
                }
                current[j] = aside;
            }
        }
        folder.UpdateOnDisk(current[i].empty() ? folder.GetCurrentDirectory() : current[i], disk);
    }

    std::vector<std::string> stale;
    for (const std::string& name : disk.ListNames(Directory, "?_*", EntryKind::Directories, true)) {
        const bool wanted = std::any_of(folders_.begin(), folders_.end(), [&name](const auto& f) {
            return SameText(name, f->GetDirName());
        });
        if (!wanted)
            stale.push_back(IncludeTrailingPathDelimiter(Directory) + name);
    }
    for (const std::string& path : stale)
        (void)disk.RemoveDirectory(path);
}

} // namespace zz
