// Profile text parsing and editing. Written by hand rather than with an ini library: the exact
// Windows rules (first section copy only, comment and quote handling, untouched lines kept byte
// for byte) are what the product's files and the ini merge depend on.
#include "platform/profile.h"

#include "platform/text.h"

namespace zz {
namespace {

constexpr std::string_view kNewLine = "\r\n";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The blanks the profile API trims: white space and the end-of-file mark Ctrl-Z.
bool IsProfileBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1A';
}

std::string_view TrimBlanks(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsProfileBlank(text[begin]))
        ++begin;
    while (end > begin && IsProfileBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && IsProfileBlank(text[end - 1]))
        --end;
    return text.substr(0, end);
}

// Values are C strings to the API: a NUL ends them.
std::string_view CutAtNul(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// Removes one pair of matching surrounding double or single quotes.
std::string_view StripQuotes(std::string_view text) {
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') &&
        text.back() == text.front())
        return text.substr(1, text.size() - 2);
    return text;
}

enum class LineKind { Blank, Comment, Section, Key, Other };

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
        Classify(line);
        return true;
    }

private:
    void Classify(Line& line) const {
        const std::string_view content =
            TrimBlanks(text_.substr(line.begin, line.end - line.begin));
        line.name = {};
        line.value = {};
        if (content.empty()) {
            line.kind = LineKind::Blank;
            return;
        }
        if (content.front() == ';') {
            line.kind = LineKind::Comment;
            return;
        }
        // "[A] trailing text" names A; the name runs to the last "]" of the line.
        if (content.front() == '[') {
            const size_t close = content.rfind(']');
            if (close != std::string_view::npos && close > 0) {
                line.kind = LineKind::Section;
                line.name = TrimBlanks(content.substr(1, close - 1));
                return;
            }
        }
        const size_t equals = content.find('=');
        if (equals == std::string_view::npos) {
            line.kind = LineKind::Other;
            return;
        }
        line.kind = LineKind::Key;
        line.name = TrimBlanks(content.substr(0, equals));
        line.value = TrimBlanks(content.substr(equals + 1));
    }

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

bool HasLineBreakOrNul(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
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

} // namespace

std::string ReadProfileText(std::string_view text, std::string_view section, std::string_view key,
                            std::string_view defaultValue) {
    if (std::optional<std::string> value = FindProfileText(text, section, key))
        return *value;
    return std::string(StripQuotes(TrimTrailingBlanks(CutAtNul(defaultValue))));
}

std::optional<std::string> FindProfileText(std::string_view text, std::string_view section,
                                           std::string_view key) {
    const Search search = Find(text, TrimBlanks(section), TrimBlanks(key));
    if (!search.keyFound)
        return std::nullopt;
    return std::string(StripQuotes(CutAtNul(search.key.value)));
}

std::optional<std::string> WriteProfileText(std::string_view text, std::string_view section,
                                            std::string_view key, std::string_view value) {
    section = TrimBlanks(section);
    key = TrimBlanks(key);
    // Such an entry would add lines, set another key or open a section when read back.
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value) ||
        key.find('=') != std::string_view::npos ||
        (key.starts_with('[') &&
         (key.find(']') != std::string_view::npos || value.find(']') != std::string_view::npos)))
        return std::nullopt;

    const Search search = Find(text, section, key);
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

} // namespace zz
