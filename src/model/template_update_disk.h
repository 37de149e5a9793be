#pragma once

#include "model/template_disk_entries.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The disk as the template update sees it. One update algorithm runs against the real disk
// or against a rehearsal that only reads it, so a preview cannot tell a different story from
// the update it previews.
namespace zz {

class TemplateUpdateDisk {
public:
    virtual ~TemplateUpdateDisk() = default;

    virtual bool DirExists(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    // True when both paths lead to the same entry (SameDiskEntry).
    virtual bool SameEntry(const std::string& a, const std::string& b) = 0;
    // The whole content of a file; throws as ReadWholeFile.
    virtual std::string ReadFile(const std::string& path) = 0;
    // The names of directory's entries as ListEntryNames reports them.
    virtual std::vector<std::string> ListNames(const std::string& directory, std::string_view mask,
                                               EntryKind kind, bool skipHidden) = 0;

    // Creates one directory whose parent exists.
    virtual bool CreateDir(const std::string& path) = 0;
    // Renames a file or directory as MoveFileReplacing.
    virtual bool Move(const std::string& from, const std::string& to) = 0;
    // Moves an entry to a free hidden name beside it (MoveAside).
    virtual bool MoveAside(const std::string& path, std::string& aside) = 0;
    // Replaces a file's content whole; throws as WriteWholeFile.
    virtual void WriteFile(const std::string& path, const std::string& bytes) = 0;
    // Clears a file's attributes and deletes it.
    virtual bool DeleteFile(const std::string& path) = 0;
    // Deletes a directory tree to the recycle bin.
    virtual bool RemoveDirectory(const std::string& path) = 0;
    // Replaces the DOS attributes of an entry.
    virtual bool SetAttributes(const std::string& path, uint32_t attributes) = 0;
    // The system's text for the last failure of the operations above.
    virtual std::string LastError() = 0;
};

// The real disk; directories go to removeDirectory (the recycle bin in use).
class LiveTemplateDisk final : public TemplateUpdateDisk {
public:
    explicit LiveTemplateDisk(DirectoryRemover removeDirectory);

    bool DirExists(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool SameEntry(const std::string& a, const std::string& b) override;
    std::string ReadFile(const std::string& path) override;
    std::vector<std::string> ListNames(const std::string& directory, std::string_view mask,
                                       EntryKind kind, bool skipHidden) override;
    bool CreateDir(const std::string& path) override;
    bool Move(const std::string& from, const std::string& to) override;
    bool MoveAside(const std::string& path, std::string& aside) override;
    void WriteFile(const std::string& path, const std::string& bytes) override;
    bool DeleteFile(const std::string& path) override;
    bool RemoveDirectory(const std::string& path) override;
    bool SetAttributes(const std::string& path, uint32_t attributes) override;
    std::string LastError() override;

private:
    DirectoryRemover removeDirectory_;
};

} // namespace zz
