#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// Profile (ini) files read and written with the semantics of the Windows profile API.
// File contents are bytes and never converted. Section and key names are trimmed and compared
// ignoring the case of A to Z; only the first copy of a section is searched and written; a
// line whose first non-blank character is ";" is a comment; a line without "=" is not a key;
// lines before the first section header belong to no section. A file that starts with the
// UTF-16LE byte-order mark is read and written as UTF-16LE, its names and values given and
// taken in Windows-1252 as the 8-bit API does; other files are bytes.
namespace zz {

// The value of key in the first section named section, trimmed and with one pair of matching
// surrounding quotes removed; defaultValue (trailing blanks and a quote pair removed) when the
// file, the section or the key is missing. A file that cannot be read counts as missing.
std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue);

// Writes key=value into section: replaces the first matching key's value, or adds the key after
// the last non-blank line of the section, or appends the section at the end; creates the file.
// Unchanged lines keep their bytes and line ends; the file is replaced atomically. A key that
// already holds the value (blanks around it aside) is left as written and the file untouched.
// Throws "Unable to write to %s" when the file cannot be written or the entry is not writable
// (see WriteProfileText).
void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// ReadProfileString on a profile text in memory.
std::string ReadProfileText(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view defaultValue);
// The value ReadProfileText would give for a key that is there; nothing when the section or the
// key is missing.
std::optional<std::string> FindProfileText(std::string_view text, std::string_view section,
                                           std::string_view key);

// The text of a profile file about to be updated: "" when the file does not exist. Throws
// "Unable to write to %s" when it exists but cannot be read: it must never be overwritten
// (ELinkRefused as it is for a planted link on the way).
std::string ReadProfileForUpdate(const std::string& path);
// Replaces a profile file with text atomically; throws "Unable to write to %s" (ELinkRefused as
// it is).
void ReplaceProfile(const std::string& path, const std::string& text);

// WriteProfileString on a profile text in memory: returns the new text, or nothing when the entry
// would change other entries (a line break or NUL in a name or value, a key holding "=", a key
// line that would read as a section header).
std::optional<std::string> WriteProfileText(std::string_view text, std::string_view section,
                                            std::string_view key, std::string_view value);

// A profile text taking many writes, each with the result WriteProfileText would give, in time
// that grows with the text and the writes rather than their product.
class ProfileEditor {
public:
    explicit ProfileEditor(std::string text);
    ~ProfileEditor();
    ProfileEditor(const ProfileEditor&) = delete;
    ProfileEditor& operator=(const ProfileEditor&) = delete;

    // As FindProfileText on the text as it stands.
    std::optional<std::string> Find(std::string_view section, std::string_view key) const;
    // As WriteProfileText; false, with the text unchanged, where that gives nothing.
    bool Write(std::string_view section, std::string_view key, std::string_view value);
    // The text with the writes made.
    std::string Text() const;

private:
    struct EditLine;
    struct Section;
    using LineIter = std::list<EditLine>::iterator;

    void Index();
    LineIter Insert(LineIter before, std::string content);
    const Section* FindSection(std::string_view name) const;

    std::string original_;
    // The text the lines refer to: the original, or its UTF-8 form for a UTF-16LE file.
    std::string text_;
    bool utf16_ = false;
    bool writable_ = true;
    size_t bodyBegin_ = 0;
    std::list<EditLine> lines_;
    // Lower-case section name -> its first copy.
    std::unordered_map<std::string, std::unique_ptr<Section>> sections_;
};

} // namespace zz
