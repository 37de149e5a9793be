#include "platform/error.h"
#include "platform/reg_file.h"
#include "platform/text.h"
#include "platform/utf16.h"

#include <algorithm>

namespace zz {

namespace {

constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kVersion4Header = "REGEDIT4";
constexpr std::string_view kRootNames[] = {"HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                           "HKEY_CLASSES_ROOT", "HKEY_USERS",
                                           "HKEY_CURRENT_CONFIG"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Parses 1 to maxDigits hex digits making up all of text.
bool ParseHex(std::string_view text, size_t maxDigits, uint32_t& number) {
    if (text.empty() || text.size() > maxDigits)
        return false;
    number = 0;
    for (char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        number = (number << 4) | uint32_t(digit);
    }
    return true;
}

// The file's text as UTF-8.
std::string DecodeText(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16ToUtf8(Utf16FromLeBytes(bytes.substr(2)));
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.remove_prefix(3);
    return IsValidUtf8(bytes) ? std::string(bytes) : Cp1252ToUtf8(bytes);
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

} // namespace

// Imports the lines of one file into a RegFile, as the registry editor applies them.
class RegFileParser {
public:
    RegFileParser(std::string_view fileName, std::string_view rootName, std::string text)
        : fileName_(fileName), rootName_(rootName), text_(std::move(text)),
          lines_(SplitLines(text_)) {}

    RegFile Run() {
        if (!ReadHeader())
            return std::move(file_);
        for (; index_ < lines_.size(); ++index_) {
            const std::string_view line = TrimBlanks(lines_[index_]);
            if (line.empty())
                continue;
            if (line.front() == ';')
                pendingComments_.emplace_back(line);
            else if (line.front() == '[')
                ReadKeyLine(line);
            else if (line.front() == '@' || line.front() == '"')
                ReadValueLine(line);
            else
                Fail("unexpected text");
        }
        file_.trailingComments_ = std::move(pendingComments_);
        return std::move(file_);
    }

private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw Exception(Format("Damaged registry file %s, line %d: %s",
                               std::string(fileName_).c_str(), int(index_ + 1),
                               Utf8ToCp1252(what).c_str()));
    }

    // False for a file without any line: an empty store.
    bool ReadHeader() {
        while (index_ < lines_.size() && TrimBlanks(lines_[index_]).empty())
            ++index_;
        if (index_ == lines_.size())
            return false;
        const std::string_view header = TrimBlanks(lines_[index_]);
        if (header == kVersion4Header)
            version4_ = true;
        else if (header != kVersion5Header)
            Fail("the first line is not \"Windows Registry Editor Version 5.00\" or \"REGEDIT4\"");
        ++index_;
        return true;
    }

    void ReadKeyLine(std::string_view line) {
        // Key names may hold ']', so the name runs to the line's last one.
        if (line.back() != ']')
            Fail("a key line must end with ']'");
        std::string_view path = line.substr(1, line.size() - 2);
        const bool deletion = path.starts_with('-');
        if (deletion)
            path.remove_prefix(1);
        if (!RegFile::IsValidKeyPath(path))
            Fail("invalid key name [" + std::string(path) + "]");
        const std::string_view root = path.substr(0, path.find('\\'));
        if (!rootName_.empty() && !SameText(root, rootName_))
            Fail("the key [" + std::string(path) + "] is not under " + std::string(rootName_));
        if (std::none_of(std::begin(kRootNames), std::end(kRootNames),
                         [&](std::string_view name) { return SameText(name, root); }))
            Fail("unknown root key " + std::string(root));
        if (deletion) {
            file_.DeleteKey(path);
            currentKey_.clear();
            insideDeletion_ = true;
            pendingComments_.clear();
            return;
        }
        if (file_.FindKey(path) == nullptr)
            file_.keys_.push_back(RegFile::Key{std::string(path), {}, {}});
        RegFile::Key* key = file_.FindKey(path);
        TakeComments(key->comments);
        currentKey_ = key->path;
        insideDeletion_ = false;
    }

    void ReadValueLine(std::string_view line) {
        if (currentKey_.empty() && !insideDeletion_)
            Fail("a value line before the first key line");
        std::string name;
        size_t pos = 1;
        if (line.front() == '"')
            name = ReadQuoted(line, pos);
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos == line.size() || line[pos] != '=')
            Fail("'=' expected after the value name");
        const std::string_view data = TrimBlanks(line.substr(pos + 1));
        if (data.starts_with('-') && RestIsEmpty(data, 1)) {
            if (!insideDeletion_)
                file_.DeleteValue(currentKey_, name);
            pendingComments_.clear();
            return;
        }
        RegistryValue value = ReadData(data);
        if (insideDeletion_) {
            // The registry editor skips values of a deleted key.
            pendingComments_.clear();
            return;
        }
        file_.SetValue(currentKey_, name, std::move(value));
        for (RegFile::Value& entry : file_.FindKey(currentKey_)->values)
            if (SameText(entry.name, name))
                TakeComments(entry.comments);
    }

    RegistryValue ReadData(std::string_view data) {
        if (data.starts_with('"')) {
            size_t pos = 1;
            const std::string text = ReadQuoted(data, pos);
            if (!RestIsEmpty(data, pos))
                Fail("unexpected text after the closing quote");
            return RegistryValue{kRegSz, Utf16ToLeBytes(Utf8ToUtf16(text) + u'\0')};
        }
        if (StartsWithText(data, "dword:")) {
            std::string_view digits = data.substr(6);
            digits = TrimBlanks(digits.substr(0, digits.find(';')));
            uint32_t number;
            if (!ParseHex(digits, 8, number))
                Fail("a dword value needs 1 to 8 hex digits");
            return MakeRegistryDword(number);
        }
        if (StartsWithText(data, "hex:"))
            return ReadHexData(kRegBinary, data.substr(4));
        if (StartsWithText(data, "hex(")) {
            const size_t close = data.find("):");
            uint32_t type;
            if (close == std::string_view::npos || !ParseHex(data.substr(4, close - 4), 8, type))
                Fail("a hex(type) value needs a hex type number");
            return ReadHexData(type, data.substr(close + 2));
        }
        Fail("unknown value data \"" + std::string(data.substr(0, 20)) + "\"");
    }

    // Hex bytes separated by commas; a trailing backslash continues them on the next line.
    RegistryValue ReadHexData(uint32_t type, std::string_view segment) {
        std::string bytes;
        while (true) {
            segment = TrimBlanks(segment.substr(0, segment.find(';')));
            const bool continued = segment.ends_with('\\');
            if (continued)
                segment = TrimBlanks(segment.substr(0, segment.size() - 1));
            while (!segment.empty()) {
                const size_t comma = segment.find(',');
                uint32_t byte;
                if (!ParseHex(TrimBlanks(segment.substr(0, comma)), 2, byte))
                    Fail("invalid hex byte \"" + std::string(segment.substr(0, comma)) + "\"");
                bytes += char(byte);
                if (comma == std::string_view::npos)
                    break;
                segment.remove_prefix(comma + 1);
                if (TrimBlanks(segment).empty() && !continued)
                    Fail("hex data ends with a comma");
            }
            if (!continued)
                break;
            if (index_ + 1 == lines_.size())
                Fail("hex data continues past the end of the file");
            segment = lines_[++index_];
        }
        // Version 4 files hold string data in the 8-bit code page; keep it as UTF-16.
        if (version4_ && (type == kRegSz || type == kRegExpandSz || type == kRegMultiSz))
            bytes = Utf16ToLeBytes(Cp1252ToUtf16(bytes));
        return RegistryValue{type, std::move(bytes)};
    }

    // Reads a quoted text whose opening quote is before pos; "\\" and "\"" are escapes, any
    // other backslash stands for itself. Leaves pos after the closing quote.
    std::string ReadQuoted(std::string_view line, size_t& pos) {
        std::string text;
        while (pos < line.size()) {
            const char c = line[pos++];
            if (c == '"')
                return text;
            if (c == '\\' && pos < line.size() && (line[pos] == '\\' || line[pos] == '"'))
                text += line[pos++];
            else
                text += c;
        }
        Fail("a quoted name or text has no closing quote");
    }

    // Only blanks or a comment from pos on.
    static bool RestIsEmpty(std::string_view line, size_t pos) {
        const std::string_view rest = TrimBlanks(line.substr(pos));
        return rest.empty() || rest.front() == ';';
    }

    void TakeComments(std::vector<std::string>& into) {
        into.insert(into.end(), pendingComments_.begin(), pendingComments_.end());
        pendingComments_.clear();
    }

    std::string_view fileName_;
    std::string_view rootName_;
    std::string text_;
    std::vector<std::string_view> lines_;
    size_t index_ = 0;
    bool version4_ = false;
    std::string currentKey_;
    bool insideDeletion_ = false;
    std::vector<std::string> pendingComments_;
    RegFile file_;
};

RegFile RegFile::Parse(std::string_view bytes, std::string_view fileName,
                       std::string_view rootName) {
    return RegFileParser(fileName, rootName, DecodeText(bytes)).Run();
}

} // namespace zz
