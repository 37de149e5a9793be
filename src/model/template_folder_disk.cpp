// Reading one template folder from its directory and writing it back.
#include "model/template_disk_entries.h"
#include "model/template_folder.h"
#include "model/template_update_disk.h"
#include "platform/error.h"
#include "platform/file_attributes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trash.h"

namespace zz {
namespace {

// Single-digit numbers only: the product reads no others.
constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 9;

[[noreturn]] void ThrowTemplateRenameError(const std::string& from, const std::string& to,
                                           const std::string& error) {
    throw Exception(Format("Unable to rename template from \"%s\" to \"%s\". Error : %s",
                           from.c_str(), to.c_str(), error.c_str()));
}

[[noreturn]] void ThrowFolderRenameError(const std::string& from, const std::string& to,
                                         const std::string& error) {
    throw Exception(Format("Unable to rename template folder from \"%s\" to \"%s\". Error : %s",
                           from.c_str(), to.c_str(), error.c_str()));
}

} // namespace

void TOVTemplate::UpdateOnDisk() {
    UpdateOnDisk(GetCurrentPath());
}

void TOVTemplate::UpdateOnDisk(const std::string& currentPath) {
    LiveTemplateDisk disk(DeleteToRecycleBin);
    UpdateOnDisk(currentPath, disk);
}

void TOVTemplate::UpdateOnDisk(const std::string& currentPath, TemplateUpdateDisk& disk) {
    const std::string target = GetTargetPath();
    if (State == TemplateState::New || State == TemplateState::Modified) {
        const std::string& data = GetData();
        if (disk.FileExists(target) && disk.ReadFile(target) == data)
            return;
        // Written whole and renamed into place: an interrupted update leaves the old text
        // or the new one, never a part.
        disk.WriteFile(target, data);
        Status = (State == TemplateState::New ? "Added/Moved " : "Updated ") + target;
        return;
    }
    if (FileName.empty() || SameText(ExtractFileName(currentPath), GetTargetFileName()))
        return;
    if (!disk.Move(currentPath, target))
        ThrowTemplateRenameError(currentPath, target, disk.LastError());
    Status = Format("Renamed \"%s\" to \"%s\"", currentPath.c_str(), target.c_str());
}

std::unique_ptr<TOVTemplateFolder>
TOVTemplateFolder::CreateFromDir(std::string_view parentDirectory, bool isMain, int position,
                                 std::string_view dirName) {
    auto folder = std::make_unique<TOVTemplateFolder>(parentDirectory, isMain, position, dirName);
    const std::string directory = folder->ParentDirectory + std::string(dirName);
    if (directory.empty() || !DirExists(directory)) {
        folder->DiskDirName.clear();
        return folder;
    }
    folder->ReadOnly = IsReadOnly(directory);
    for (int number = kFirstNumber; number <= kLastNumber; ++number) {
        const auto names =
            ListEntryNames(directory, Format("%d_*.txt", number), EntryKind::Files, false);
        if (names.empty())
            continue;
        folder->AppendTemplate(std::make_unique<TOVTemplate>(
            folder.get(), folder->TemplateCount() + 1, names.front()));
    }
    return folder;
}

std::string TOVTemplateFolder::GetCurrentDirectory() const {
    if (DiskDirName.empty())
        return IsMain ? IncludeTrailingPathDelimiter(ParentDirectory) : std::string();
    return IncludeTrailingPathDelimiter(ParentDirectory) + DiskDirName;
}

void TOVTemplateFolder::UpdateOnDisk() {
    LiveTemplateDisk disk(DeleteToRecycleBin);
    UpdateOnDisk(GetCurrentDirectory(), disk);
}

void TOVTemplateFolder::UpdateOnDisk(const std::string& currentDirectory,
                                     TemplateUpdateDisk& disk) {
    // Without a templates directory every path would be relative to the working directory.
    if (ParentDirectory.empty())
        throw Exception(Format("The template folder \"%s\" has no templates directory to be "
                               "written to.",
                               Name.c_str()));
    const std::string target = GetFullPath();
    // The main folder is the templates directory itself and is never renamed.
    const bool rename = !IsMain && !DiskDirName.empty() && DiskDirName != GetDirName();
    const bool moveExisting = rename && disk.DirExists(currentDirectory);

    // A directory that is about to be renamed into place is not created first.
    bool created = false;
    if (!IsMain && !moveExisting && !disk.DirExists(target)) {
        if (!disk.CreateDir(target))
            throw Exception("Unable to create the template folder " + target);
        created = true;
        Status = "Created directory " + target;
    }

    if (rename) {
        const std::string oldPath = currentDirectory;
        if (moveExisting && disk.SameEntry(oldPath, target)) {
            // Only the letter case changes: the target is the directory itself, which must
            // not be deleted. Through a free name, so that file systems that ignore letter
            // case take the new spelling too.
            std::string aside;
            if (!disk.MoveAside(oldPath, aside))
                ThrowFolderRenameError(oldPath, target, disk.LastError());
            if (!disk.Move(aside, target)) {
                const std::string error = disk.LastError();
                (void)disk.Move(aside, oldPath);
                ThrowFolderRenameError(oldPath, target, error);
            }
        } else {
            // A leftover directory under the new name goes to the recycle bin; one made just
            // now is replaced by the rename.
            if (!created && disk.DirExists(target))
                (void)disk.RemoveDirectory(target);
            if (!disk.Move(oldPath, target))
                ThrowFolderRenameError(oldPath, target, disk.LastError());
        }
        Status = Format("Rename directory \"%s\" to \"%s\"", oldPath.c_str(), target.c_str());
    }

    Renumber();

    // Where each template's file lies now: the directory has its new name already.
    const size_t count = templates_.size();
    std::vector<std::string> current(count);
    for (size_t i = 0; i < count; ++i) {
        const TOVTemplate& item = *templates_[i];
        if (item.FileName.empty())
            continue;
        current[i] = !IsMain && !DiskDirName.empty()
                         ? IncludeTrailingPathDelimiter(target) + item.FileName
                         : item.GetCurrentPath();
    }
    for (size_t i = 0; i < count; ++i) {
        TOVTemplate& item = *templates_[i];
        const std::string itemTarget = item.GetTargetPath();
        // A later template whose file stands where this one goes is moved out of the way
        // first; its text lives only in that file.
        for (size_t j = i + 1; j < count; ++j) {
            if (current[j].empty() || templates_[j]->State != TemplateState::OnDisk ||
                !disk.SameEntry(current[j], itemTarget) ||
                (!current[i].empty() && disk.SameEntry(current[i], current[j])))
                continue;
            std::string aside;
            if (!disk.MoveAside(current[j], aside))
                ThrowTemplateRenameError(current[j], aside, disk.LastError());
            current[j] = aside;
        }
        item.UpdateOnDisk(current[i].empty() ? item.GetCurrentPath() : current[i], disk);
    }

    // Stale files: every numbered-looking text file that no template is written to.
    std::vector<std::string> stale;
    for (const std::string& name : disk.ListNames(target, "?_*.txt", EntryKind::Files, false)) {
        bool wanted = false;
        for (const auto& item : templates_)
            wanted = wanted || SameText(name, item->GetTargetFileName());
        if (!wanted)
            stale.push_back(IncludeTrailingPathDelimiter(target) + name);
    }
    for (const std::string& path : stale)
        (void)disk.DeleteFile(path);

    (void)disk.SetAttributes(target,
                             kFileAttributeDirectory | (ReadOnly ? kFileAttributeReadOnly : 0));
}

} // namespace zz
