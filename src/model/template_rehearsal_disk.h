#pragma once

#include "model/template_update_disk.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A template update rehearsed: the disk is read, never changed.
namespace zz {

// Answers every question as the disk would after the operations so far and records each
// operation as a line of what the update would do. An entry moved aside and later renamed
// is reported once, from where it stood before. Failures the layout makes certain (a
// missing source, a file where a directory is to be made, a directory that is not empty)
// fail here as they would on disk; failures of rights or of the recycle bin are not foreseen.
class RehearsalTemplateDisk final : public TemplateUpdateDisk {
public:
    // roots: the directories whose entries the update changes; they are read when first
    // needed and are never moved or deleted themselves.
    explicit RehearsalTemplateDisk(const std::vector<std::string>& roots);
    ~RehearsalTemplateDisk() override;
    RehearsalTemplateDisk(const RehearsalTemplateDisk&) = delete;
    RehearsalTemplateDisk& operator=(const RehearsalTemplateDisk&) = delete;

    // The lines recorded so far, in the order of the operations.
    const std::vector<std::string>& Lines() const { return lines_; }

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
    struct Entry;
    struct Root;
    struct Place;

    // Where path leads now; found ignoring the case of A to Z as the file layer finds it.
    Place Resolve(const std::string& path);
    // Reads a directory's entries from disk on first use.
    void Load(Entry& directory);
    // Takes entry out of its parent's list.
    std::unique_ptr<Entry> Detach(Entry& parent, const Entry& entry);
    bool MoveEntry(const std::string& from, const std::string& to, bool aside);
    bool Fail(int error);

    std::vector<std::unique_ptr<Root>> roots_;
    std::vector<std::string> lines_;
    int lastError_ = 0;
};

} // namespace zz
