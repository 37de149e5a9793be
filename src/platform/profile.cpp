// Profile text parsing and editing. Written by hand rather than with an ini library: the exact
// Windows rules (first section copy only, comment and quote handling, untouched lines kept byte
// for byte) are what the product's files and the ini merge depend on.
#include "platform/profile.h"

#include "platform/profile_lines.h"
#include "platform/text.h"
#include "platform/utf16.h"

namespace zz {

using namespace profile_lines;

namespace {

struct Line {
    size_t begin = 0; // first byte of the line
    size_t end = 0;   // end of the content, before the line break
    size_t next = 0;  // first byte after the line break
    LineKind kind = LineKind::Blank;
    std::string_view name;  // section name or key name, trimmed
    std::string_view value; // key value, trimmed
};

// Walks the lines of a profile text once; CR LF, LF and CR each end a line.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {
        if (text_.starts_with(kUtf8Bom))
            position_ = kUtf8Bom.size();
    }

    bool Next(Line& line) {
        if (position_ >= text_.size())
            return false;
        line.begin = position_;
        size_t end = text_.find_first_of("\r\n", position_);
        if (end == std::string_view::npos)
            end = text_.size();
        line.end = end;
        if (end < text_.size())
            end += (text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ? 2 : 1;
        line.next = position_ = end;
        const LineMeaning meaning = Classify(text_.substr(line.begin, line.end - line.begin));
        line.kind = meaning.kind;
        line.name = meaning.name;
        line.value = meaning.value;
        return true;
    }

private:
    std::string_view text_;
    size_t position_ = 0;
};

// What a single pass finds about one section and one key.
struct Search {
    bool sectionFound = false;
    bool keyFound = false;
    Line key;          // the first matching key line of the first section copy
    Line lastNonBlank; // the last non-blank line of that section (its header at least)
};

Search Find(std::string_view text, std::string_view section, std::string_view key) {
    Search search;
    LineReader reader(text);
    Line line;
    bool inSection = false;
    while (reader.Next(line)) {
        if (line.kind == LineKind::Section) {
            if (inSection)
                break; // only the first copy of a section counts
            if (SameText(line.name, section)) {
                inSection = search.sectionFound = true;
                search.lastNonBlank = line;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (line.kind != LineKind::Blank)
            search.lastNonBlank = line;
        if (line.kind == LineKind::Key && SameText(line.name, key)) {
            search.keyFound = true;
            search.key = line;
            break;
        }
    }
    return search;
}

bool EndsWithLineBreak(std::string_view text) {
    return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

std::string KeyLine(std::string_view key, std::string_view value) {
    std::string line;
    line.reserve(key.size() + value.size() + 3);
    line.append(key).append("=").append(value).append(kNewLine);
    return line;
}

std::optional<std::string> FindIn8BitText(std::string_view text, std::string_view section,
                                          std::string_view key) {
    const Search search = Find(text, TrimBlanks(section), TrimBlanks(key));
    if (!search.keyFound)
        return std::nullopt;
    return ReadValue(search.key.value);
}

std::optional<std::string> WriteIn8BitText(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    if (IsUnwritableEntry(section, key, value))
        return std::nullopt;

    const Search search = Find(text, section, key);
    if (search.keyFound && WriteChangesNothing(search.key.value, value))
        return std::string(text);
    std::string result;
    result.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (search.keyFound) {
        // The key keeps the spelling it has in the file and the line keeps its line break.
        const Line& line = search.key;
        result.append(text.substr(0, line.begin));
        result.append(line.name).append("=").append(value);
        result.append(text.substr(line.end));
    } else if (search.sectionFound) {
        const Line& last = search.lastNonBlank;
        result.append(text.substr(0, last.next));
        if (last.next == last.end)
            result.append(kNewLine); // the section's last line ends the file without a break
        result.append(KeyLine(key, value));
        result.append(text.substr(last.next));
    } else {
        result.append(text);
        const std::string_view content =
            text.starts_with(kUtf8Bom) ? text.substr(kUtf8Bom.size()) : text;
        if (!content.empty() && !EndsWithLineBreak(content))
            result.append(kNewLine);
        result.append("[").append(section).append("]").append(kNewLine);
        result.append(KeyLine(key, value));
    }
    return result;
}

} // namespace

namespace profile_lines {

std::string Utf16ProfileToUtf8(std::string_view bytes, bool& lossless) {
    const std::string_view body = bytes.substr(kUtf16LeBom.size());
    const std::u16string units = Utf16FromLeBytes(body);
    std::string text = Utf16ToUtf8(units);
    lossless = body.size() % 2 == 0 && Utf8ToUtf16(text) == units;
    return text;
}

std::string Utf8ToUtf16Profile(std::string_view text) {
    return std::string(kUtf16LeBom) + Utf16ToLeBytes(Utf8ToUtf16(text));
}

} // namespace profile_lines

std::string ReadProfileText(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
    if (std::optional<std::string> value = FindProfileText(text, section, key))
        return *value;
    return std::string(StripQuotes(TrimTrailingBlanks(CutAtNul(defaultValue))));
}

std::optional<std::string> FindProfileText(std::string_view text, std::string_view section,
                                           std::string_view key) {
    if (!IsUtf16Profile(text))
        return FindIn8BitText(text, section, key);
    // Names and values are Windows-1252 to the program, as the 8-bit API gives them.
    bool lossless;
    const std::optional<std::string> value = FindIn8BitText(
        Utf16ProfileToUtf8(text, lossless), Cp1252ToUtf8(section), Cp1252ToUtf8(key));
    return value ? std::optional<std::string>(Utf8ToCp1252(*value)) : std::nullopt;
}

std::optional<std::string> WriteProfileText(std::string_view text, std::string_view section,
                                            std::string_view key, std::string_view value) {
    if (!IsUtf16Profile(text))
        return WriteIn8BitText(text, section, key, value);
    bool lossless;
    const std::string decoded = Utf16ProfileToUtf8(text, lossless);
    // What could not be written back as it was is never rewritten.
    if (!lossless)
        return std::nullopt;
    const std::optional<std::string> written =
        WriteIn8BitText(decoded, Cp1252ToUtf8(section), Cp1252ToUtf8(key), Cp1252ToUtf8(value));
    if (!written)
        return std::nullopt;
    return *written == decoded ? std::string(text) : Utf8ToUtf16Profile(*written);
}

} // namespace zz
