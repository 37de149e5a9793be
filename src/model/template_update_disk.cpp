#include "model/template_update_disk.h"

#include "platform/file_attributes.h"
#include "platform/files.h"
#include "platform/system_info.h"

#include <utility>

namespace zz {

LiveTemplateDisk::LiveTemplateDisk(DirectoryRemover removeDirectory)
    : removeDirectory_(std::move(removeDirectory)) {}

bool LiveTemplateDisk::DirExists(const std::string& path) {
    return zz::DirExists(path);
}

bool LiveTemplateDisk::FileExists(const std::string& path) {
    return zz::FileExists(path);
}

bool LiveTemplateDisk::SameEntry(const std::string& a, const std::string& b) {
    return SameDiskEntry(a, b);
}

std::string LiveTemplateDisk::ReadFile(const std::string& path) {
    return ReadWholeFile(path);
}

std::vector<std::string> LiveTemplateDisk::ListNames(const std::string& directory,
                                                     std::string_view mask, EntryKind kind,
                                                     bool skipHidden) {
    return ListEntryNames(directory, mask, kind, skipHidden);
}

bool LiveTemplateDisk::CreateDir(const std::string& path) {
    return zz::CreateDir(path);
}

bool LiveTemplateDisk::Move(const std::string& from, const std::string& to) {
    return MoveFileReplacing(from, to);
}

bool LiveTemplateDisk::MoveAside(const std::string& path, std::string& aside) {
    return zz::MoveAside(path, aside);
}

void LiveTemplateDisk::WriteFile(const std::string& path, const std::string& bytes) {
    WriteWholeFile(path, bytes);
}

bool LiveTemplateDisk::DeleteFile(const std::string& path) {
    (void)SetDosAttributes(path, kFileAttributeNormal);
    return zz::DeleteFile(path);
}

bool LiveTemplateDisk::RemoveDirectory(const std::string& path) {
    return removeDirectory_(path);
}

bool LiveTemplateDisk::SetAttributes(const std::string& path, uint32_t attributes) {
    return SetDosAttributes(path, attributes);
}

std::string LiveTemplateDisk::LastError() {
    return LastErrorText();
}

} // namespace zz
