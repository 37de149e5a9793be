/*
 * Rehearses a template update against a tree of entries that mirrors the disk below each root,
 * recording a line for each operation instead of changing anything. Root entries are made by the
 * constructor, and directories are read into the tree only when first walked by Resolve. Resolve
 * maps a path to a Place: the entry, its parent and a key that is equal for spellings that lead to
 * the same entry. Each operation checks the Place, changes the tree, and then appends its line, so
 * later questions see earlier operations. Paths outside every root are answered by the real disk
 * and only recorded, and refused operations store an error code through Fail for LastError.
 */
#include "model/template_rehearsal_disk.h"

#include "platform/dir_listing.h"
#include "platform/error.h"
#include "platform/file_attributes.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system_info.h"
#include "platform/text.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace zz {

// One directory entry as it stands in the rehearsal.
struct RehearsalTemplateDisk::Entry {
    std::string name;   // Windows-1252, as listed
    std::string osName; // the name's bytes on disk
    bool isDirectory = false;
    bool hiddenAttribute = false;    // carries the hidden or system attribute
    bool leadsBack = true;           // its listed name opens it again (else listings leave it out)
    std::string realPath;            // where its content lies on disk; empty when made here
    std::optional<std::string> text; // content written in the rehearsal
    std::string asideFrom;           // the path it had before it was moved aside
    bool loaded = false;             // children read from realPath
    // Owned entries, filled from disk at most once by Load and afterwards changed only by
    // rehearsed operations.
    std::vector<std::unique_ptr<Entry>> children;

    // A name starting with a dot counts as hidden even without the attribute.
    bool Hidden() const { return hiddenAttribute || name.starts_with('.'); }
};

// A directory the update works in, as spelled by the model.
struct RehearsalTemplateDisk::Root {
    std::string path;             // without a trailing separator
    std::unique_ptr<Entry> entry; // null when it does not exist
};

// Where a path leads: the entry, or the directory in which it would be made.
struct RehearsalTemplateDisk::Place {
    bool rehearsed = false; // below a root; other paths are left to the disk
    Entry* entry = nullptr;
    Entry* parent = nullptr; // the existing directory that holds (or would hold) it
    std::string name;        // the last component as spelled
    std::string key;         // equal for paths that lead to the same entry
};

namespace {

// Failures are stored as ints so that LastError can pass them to SystemErrorText.
int ErrorCode(std::errc error) {
    return static_cast<int>(error);
}

// Splits on PathDelim and drops empty parts, so doubled or trailing separators give no empty
// component; e.g. 1_a, two separators, t.txt, separator gives 1_a and t.txt. An empty input gives
// no parts, which Resolve reads as the root itself.
std::vector<std::string> Components(std::string_view relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find(PathDelim, start);
        if (end == std::string_view::npos)
            end = relative.size();
        if (end > start)
            parts.emplace_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

} // namespace

// Roots are compared byte for byte after the trailing separator is removed, so only an identical
// spelling counts as a duplicate; empty spellings are skipped.
RehearsalTemplateDisk::RehearsalTemplateDisk(const std::vector<std::string>& roots) {
    for (const std::string& spelled : roots) {
        if (spelled.empty())
            continue;
        auto root = std::make_unique<Root>();
        root->path = ExcludeTrailingPathDelimiter(spelled);
        if (std::any_of(roots_.begin(), roots_.end(),
                        [&root](const auto& known) { return known->path == root->path; }))
            continue;
        // A root missing at construction keeps a null entry, so every path below it resolves to no
        // entry and no parent, and operations there fail.
        if (zz::DirExists(root->path)) {
            root->entry = std::make_unique<Entry>();
            root->entry->isDirectory = true;
            root->entry->realPath = root->path;
        }
        roots_.push_back(std::move(root));
    }
}

RehearsalTemplateDisk::~RehearsalTemplateDisk() = default;

// Marked loaded before reading, so entries made in the rehearsal (empty realPath) and directories
// already read are never listed twice.
void RehearsalTemplateDisk::Load(Entry& directory) {
    if (directory.loaded)
        return;
    directory.loaded = true;
    if (directory.realPath.empty())
        return;
    const std::string prefix = IncludeTrailingPathDelimiter(directory.realPath);
    for (const DirEntry& listed : ListDirectory(directory.realPath)) {
        auto entry = std::make_unique<Entry>();
        entry->name = listed.name;
        entry->isDirectory = listed.isDirectory;
        entry->realPath = prefix + listed.name;
        entry->osName = ExtractFileName(OsPath(entry->realPath));
        // A listed name that does not open its entry again stays in the tree for lookups but is
        // left out of ListNames.
        entry->leadsBack =
            listed.isDirectory ? zz::DirExists(entry->realPath) : zz::FileExists(entry->realPath);
        const auto attributes = GetDosAttributes(entry->realPath);
        // An entry whose attributes cannot be read counts as not hidden.
        entry->hiddenAttribute =
            attributes && (*attributes & (kFileAttributeHidden | kFileAttributeSystem));
        directory.children.push_back(std::move(entry));
    }
}

// Among the roots that contain the path, the longest one wins, so nested roots resolve against the
// innermost. With root d/t, the path d/t/1_a/x gives skip 4 and the components 1_a and x, while
// d/tx matches no root because its fourth character is not a separator.
RehearsalTemplateDisk::Place RehearsalTemplateDisk::Resolve(const std::string& path) {
    const std::string spelled = ExcludeTrailingPathDelimiter(path);
    Root* root = nullptr;
    size_t rest = 0;
    for (const auto& candidate : roots_) {
        const std::string& base = candidate->path;
        // A root that still ends in a separator already includes it in its length.
        const size_t skip = base.ends_with(PathDelim) ? base.size() : base.size() + 1;
        const bool below =
            spelled == base ||
            (spelled.starts_with(base) && spelled.size() >= skip && spelled[skip - 1] == PathDelim);
        if (below && (!root || base.size() > root->path.size())) {
            root = candidate.get();
            rest = std::min(skip, spelled.size());
        }
    }
    Place place;
    if (!root) {
        // Outside every root the key is the spelled path itself, so SameEntry there compares exact
        // bytes.
        place.key = OsPath(spelled);
        return place;
    }
    place.rehearsed = true;
    place.key = OsPath(root->path);
    Entry* current = root->entry.get();
    const std::vector<std::string> parts = Components(std::string_view(spelled).substr(rest));
    // The root itself has no parent, so moving, deleting or replacing it fails.
    if (parts.empty()) {
        place.entry = current;
        return place;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        // Once a component is missing or is a file, current stays null and every later level finds
        // nothing, but the key still grows from the spelled components.
        Entry* directory = current && current->isDirectory ? current : nullptr;
        Entry* found = nullptr;
        if (directory) {
            Load(*directory);
            // An exact spelling wins; else the first match ignoring case, in byte order of
            // the names on disk.
            const std::string osName = Cp1252ToUtf8(parts[i]);
            for (const auto& child : directory->children) {
                if (child->osName == osName) {
                    found = child.get();
                    break;
                }
                // Among several case-insensitive matches, the smallest on-disk name is taken, so
                // the choice does not depend on listing order.
                if ((SameText(child->osName, parts[i]) || SameText(child->name, parts[i])) &&
                    (!found || child->osName < found->osName))
                    found = child.get();
            }
        }
        // The key takes the on-disk spelling when found, so 1_A and 1_a give equal keys when they
        // lead to one existing entry.
        place.key += PathDelim + (found ? found->osName : Cp1252ToUtf8(parts[i]));
        if (i + 1 == parts.size()) {
            place.parent = directory;
            place.entry = found;
            place.name = parts[i];
        }
        current = found;
    }
    return place;
}

// Callers pass the Place's own parent, which holds the entry.
std::unique_ptr<RehearsalTemplateDisk::Entry> RehearsalTemplateDisk::Detach(Entry& parent,
                                                                            const Entry& entry) {
    auto& children = parent.children;
    const auto at = std::find_if(children.begin(), children.end(),
                                 [&entry](const auto& child) { return child.get() == &entry; });
    std::unique_ptr<Entry> detached = std::move(*at);
    children.erase(at);
    return detached;
}

// Returns false so refusals can be written as return Fail(...).
bool RehearsalTemplateDisk::Fail(int error) {
    lastError_ = error;
    return false;
}

// Inside a root the answer comes from the tree, which already reflects earlier rehearsed creates,
// moves and deletes.
bool RehearsalTemplateDisk::DirExists(const std::string& path) {
    const Place place = Resolve(path);
    if (!place.rehearsed)
        return zz::DirExists(path);
    return place.entry && place.entry->isDirectory;
}

bool RehearsalTemplateDisk::FileExists(const std::string& path) {
    const Place place = Resolve(path);
    if (!place.rehearsed)
        return zz::FileExists(path);
    return place.entry && !place.entry->isDirectory;
}

bool RehearsalTemplateDisk::SameEntry(const std::string& a, const std::string& b) {
    return Resolve(a).key == Resolve(b).key;
}

// Text written during the rehearsal wins; otherwise the content is read from realPath, which a
// move leaves unchanged, so a moved file is read from where it really lies.
std::string RehearsalTemplateDisk::ReadFile(const std::string& path) {
    const Place place = Resolve(path);
    if (!place.rehearsed)
        return ReadWholeFile(path);
    if (!place.entry)
        throw Exception(
            Format("Cannot open file %s : %s", path.c_str(),
                   SystemErrorText(ErrorCode(std::errc::no_such_file_or_directory)).c_str()));
    if (place.entry->text)
        return *place.entry->text;
    return ReadWholeFile(place.entry->realPath);
}

// Entries are sorted as the disk lists them, by CompareText on the listed name and then by the
// on-disk bytes, so LoadFromDir-style callers see the same order as a real run.
std::vector<std::string> RehearsalTemplateDisk::ListNames(const std::string& directory,
                                                          std::string_view mask, EntryKind kind,
                                                          bool skipHidden) {
    const Place place = Resolve(directory);
    if (!place.rehearsed)
        return ListEntryNames(directory, mask, kind, skipHidden);
    if (!place.entry || !place.entry->isDirectory)
        return {};
    Load(*place.entry);
    std::vector<const Entry*> matches;
    for (const auto& child : place.entry->children)
        if (child->leadsBack && child->isDirectory == (kind == EntryKind::Directories) &&
            !(skipHidden && child->Hidden()) && MatchesFileMask(child->name, mask))
            matches.push_back(child.get());
    // The order of the disk's listing: by name ignoring case, then by the bytes on disk.
    std::sort(matches.begin(), matches.end(), [](const Entry* a, const Entry* b) {
        const int order = CompareText(a->name, b->name);
        return order != 0 ? order < 0 : a->osName < b->osName;
    });
    std::vector<std::string> names;
    names.reserve(matches.size());
    for (const Entry* match : matches)
        names.push_back(match->name);
    return names;
}

// Outside the roots nothing is checked beyond links, and the line is always recorded.
bool RehearsalTemplateDisk::CreateDir(const std::string& path) {
    // The run would be refused a planted link on the way: so is its rehearsal.
    CheckLinksOnPath(path);
    const Place place = Resolve(path);
    if (place.rehearsed) {
        if (place.entry)
            return Fail(ErrorCode(std::errc::file_exists));
        if (!place.parent)
            return Fail(ErrorCode(std::errc::no_such_file_or_directory));
        auto made = std::make_unique<Entry>();
        made->name = place.name;
        made->osName = Cp1252ToUtf8(place.name);
        made->isDirectory = true;
        // A directory made here has no realPath and is marked loaded, so Load never reads the disk
        // for it.
        made->loaded = true;
        place.parent->children.push_back(std::move(made));
    }
    lines_.push_back("Would create directory " + path);
    return true;
}

bool RehearsalTemplateDisk::Move(const std::string& from, const std::string& to) {
    return MoveEntry(from, to, false);
}

// Numbers are tried from 1 until neither a file nor a directory exists there in the rehearsal's
// view, so earlier asides of this run also count as taken.
bool RehearsalTemplateDisk::MoveAside(const std::string& path, std::string& aside) {
    for (int number = 1;; ++number) {
        aside = AsidePath(path, number);
        if (!FileExists(aside) && !DirExists(aside))
            break;
    }
    return MoveEntry(path, aside, true);
}

// When either end lies outside the roots, the tree is left unchanged and only the line is
// recorded, with its kind taken from the real disk.
bool RehearsalTemplateDisk::MoveEntry(const std::string& from, const std::string& to, bool aside) {
    CheckLinksOnPath(ExtractFilePath(from));
    CheckLinksOnPath(ExtractFilePath(to));
    const Place source = Resolve(from);
    const Place target = Resolve(to);
    std::string shownFrom = from;
    bool isDirectory = false;
    if (!source.rehearsed || !target.rehearsed) {
        isDirectory = zz::DirExists(from);
    } else {
        if (!source.entry || !source.parent || !target.parent)
            return Fail(ErrorCode(std::errc::no_such_file_or_directory));
        Entry& moving = *source.entry;
        isDirectory = moving.isDirectory;
        std::string name = target.name;
        std::string osName = Cp1252ToUtf8(target.name);
        // Moving onto itself, as a rename that changes only case, replaces nothing and takes the
        // target's spelling.
        if (target.entry && target.entry != &moving) {
            // The entry found ignoring case is replaced and keeps its spelling, as the file
            // layer renames onto the name it found.
            Entry& replaced = *target.entry;
            if (moving.isDirectory && !replaced.isDirectory)
                return Fail(ErrorCode(std::errc::not_a_directory));
            if (!moving.isDirectory && replaced.isDirectory)
                return Fail(ErrorCode(std::errc::is_a_directory));
            if (replaced.isDirectory) {
                Load(replaced);
                if (!replaced.children.empty())
                    return Fail(ErrorCode(std::errc::directory_not_empty));
            }
            name = replaced.name;
            osName = replaced.osName;
            (void)Detach(*target.parent, replaced);
        }
        std::unique_ptr<Entry> owned = Detach(*source.parent, moving);
        owned->name = name;
        owned->osName = osName;
        // The new name comes from the model, so it opens the entry again and appears in listings.
        owned->leadsBack = true;
        // The first aside remembers the original path, and later asides keep it. The next ordinary
        // move reports from there and clears it, so aside-then-rename gives one line.
        if (aside) {
            if (owned->asideFrom.empty())
                owned->asideFrom = from;
        } else if (!owned->asideFrom.empty()) {
            shownFrom = owned->asideFrom;
            owned->asideFrom.clear();
        }
        target.parent->children.push_back(std::move(owned));
    }
    // Moving aside records no line of its own.
    if (aside)
        return true;
    lines_.push_back(Format(isDirectory ? "Would rename directory \"%s\" to \"%s\""
                                        : "Would rename \"%s\" to \"%s\"",
                            shownFrom.c_str(), to.c_str()));
    return true;
}

// An existing file keeps its entry and gets the new text; writing onto a directory or into a
// missing directory throws the error a real write would raise.
void RehearsalTemplateDisk::WriteFile(const std::string& path, const std::string& bytes) {
    CheckLinksOnPath(path);
    const Place place = Resolve(path);
    bool exists = false;
    if (!place.rehearsed) {
        exists = zz::FileExists(path);
    } else if (place.entry && !place.entry->isDirectory) {
        exists = true;
        place.entry->text = bytes;
    } else if (place.entry || !place.parent) {
        const int error = ErrorCode(place.entry ? std::errc::is_a_directory
                                                : std::errc::no_such_file_or_directory);
        throw Exception(
            Format("Cannot write file %s : %s", path.c_str(), SystemErrorText(error).c_str()));
    } else {
        auto made = std::make_unique<Entry>();
        made->name = place.name;
        made->osName = Cp1252ToUtf8(place.name);
        made->text = bytes;
        place.parent->children.push_back(std::move(made));
    }
    // Outside the roots the verb depends on whether the file exists on the real disk.
    lines_.push_back((exists ? "Would update " : "Would add ") + path);
}

bool RehearsalTemplateDisk::DeleteFile(const std::string& path) {
    CheckLinksOnPath(ExtractFilePath(path));
    const Place place = Resolve(path);
    if (place.rehearsed) {
        if (!place.entry || !place.parent)
            return Fail(ErrorCode(std::errc::no_such_file_or_directory));
        if (place.entry->isDirectory)
            return Fail(ErrorCode(std::errc::is_a_directory));
        (void)Detach(*place.parent, *place.entry);
    }
    lines_.push_back("Would delete " + path);
    return true;
}

// The whole subtree is detached with the directory, so later lookups below it find nothing; unlike
// a rename target, the directory need not be empty.
bool RehearsalTemplateDisk::RemoveDirectory(const std::string& path) {
    CheckLinksOnPath(ExtractFilePath(path));
    const Place place = Resolve(path);
    if (place.rehearsed) {
        if (!place.entry || !place.parent || !place.entry->isDirectory)
            return Fail(ErrorCode(std::errc::no_such_file_or_directory));
        (void)Detach(*place.parent, *place.entry);
    }
    lines_.push_back("Would move to the recycle bin " + path);
    return true;
}

// Records no line; only the hidden flag changes, which affects later ListNames calls that skip
// hidden entries. Outside the roots it reports whether the path exists.
bool RehearsalTemplateDisk::SetAttributes(const std::string& path, uint32_t attributes) {
    const Place place = Resolve(path);
    if (!place.rehearsed)
        return zz::DirExists(path) || zz::FileExists(path);
    if (!place.entry)
        return Fail(ErrorCode(std::errc::no_such_file_or_directory));
    place.entry->hiddenAttribute = attributes & (kFileAttributeHidden | kFileAttributeSystem);
    return true;
}

// The text of the code stored by the most recent Fail.
std::string RehearsalTemplateDisk::LastError() {
    return SystemErrorText(lastError_);
}

} // namespace zz
