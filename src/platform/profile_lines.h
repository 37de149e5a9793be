#pragma once

#include <string>
#include <string_view>

// The line rules of profile (ini) texts, shared by the one-entry functions and the editor of
// many entries. Internal to the profile module.
namespace zz::profile_lines {

inline constexpr std::string_view kNewLine = "\r\n";
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

// The blanks the profile API trims: white space and the end-of-file mark Ctrl-Z.
inline bool IsProfileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

inline std::string_view TrimBlanks(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsProfileBlank(text[begin]))
        ++begin;
    while (end > begin && IsProfileBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

inline std::string_view TrimTrailingBlanks(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsProfileBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// Values are C strings to the API: a NUL ends them.
inline std::string_view CutAtNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Removes one pair of matching surrounding double or single quotes.
inline std::string_view StripQuotes(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

// The value a key line holds, as a read gives it.
inline std::string ReadValue(std::string_view stored) {
    return std::string(StripQuotes(CutAtNul(stored)));
}

enum class LineKind { Blank, Comment, Section, Key, Other };

// What a line's content (without its line break) is.
struct LineMeaning {
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section name or key name, trimmed
    std::string_view value; // key value, trimmed
};

inline LineMeaning Classify(std::string_view line) {
    const std::string_view content = TrimBlanks(line);
    LineMeaning meaning;
    if (content.empty())
        return meaning;
    if (content.front() == ';') {
        meaning.kind = LineKind::Comment;
        return meaning;
    }
    // "[A] trailing text" names A; the name runs to the last "]" of the line.
    if (content.front() == '[') {
        const size_t close = content.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            meaning.kind = LineKind::Section;
            meaning.name = TrimBlanks(content.substr(1, close - 1));
            return meaning;
        }
    }
    const size_t equals = content.find('=');
    if (equals == std::string_view::npos) {
        meaning.kind = LineKind::Other;
        return meaning;
    }
    meaning.kind = LineKind::Key;
    meaning.name = TrimBlanks(content.substr(0, equals));
    meaning.value = TrimBlanks(content.substr(equals + 1));
    return meaning;
}

inline bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// An entry that would add lines, set another key or open a section when read back. The section
// and key are trimmed.
inline bool IsUnwritableEntry(std::string_view section, std::string_view key,
                              std::string_view value) {
    return HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value) ||
           key.find('=') != std::string_view::npos ||
           (key.starts_with('[') &&
            (key.find(']') != std::string_view::npos || value.find(']') != std::string_view::npos));
}

// A key line whose stored value is what a write would store keeps its bytes: the write changes
// nothing that a read could see, and a read-only file needs no write.
inline bool WriteChangesNothing(std::string_view storedValue, std::string_view value) {
    return storedValue == TrimBlanks(value);
}

// UTF-16LE texts (with their byte-order mark) are edited as UTF-8 and written back as UTF-16LE.
inline bool IsUtf16Profile(std::string_view bytes) {
    return bytes.starts_with(kUtf16LeBom);
}
// The UTF-8 form of a UTF-16LE profile's bytes (after the mark); lossless is false when writing
// it back would not give the same bytes (an odd byte, an unpaired surrogate).
std::string Utf16ProfileToUtf8(std::string_view bytes, bool& lossless);
// The bytes of a UTF-16LE profile, mark included, from its UTF-8 form.
std::string Utf8ToUtf16Profile(std::string_view text);

} // namespace zz::profile_lines
