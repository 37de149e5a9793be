#include "platform/reg_file.h"

#include "platform/text.h"
#include "platform/utf16.h"

#include <algorithm>
#include <utility>

namespace zz {

namespace {

constexpr const char* kNewLine = "\r\n";
// The registry editor wraps hex data so that no line passes this width.
constexpr size_t kLineWidth = 80;

// Whether `path` is `ancestor` or lies below it.
bool IsSameOrBelow(std::string_view path, std::string_view ancestor) {
    if (path.size() == ancestor.size())
        return SameText(path, ancestor);
    return path.size() > ancestor.size() && path[ancestor.size()] == '\\' &&
           SameText(path.substr(0, ancestor.size()), ancestor);
}

std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// String data that a quoted value line gives back unchanged: one terminating NUL, no other
// NUL, no line break, and UTF-16 that survives the trip through UTF-8.
bool FitsQuotedString(const std::string& data, std::string& utf8) {
    if (data.size() < 2 || data.size() % 2 != 0)
        return false;
    const std::u16string units = Utf16FromLeBytes(data);
    if (units.back() != 0)
        return false;
    const std::u16string_view text(units.data(), units.size() - 1);
    if (std::any_of(text.begin(), text.end(),
                    [](char16_t c) { return c == 0 || c == '\r' || c == '\n'; }))
        return false;
    utf8 = Utf16ToUtf8(text);
    return Utf8ToUtf16(utf8) == text;
}

void AppendHexData(std::string& out, std::string line, const std::string& data) {
    static const char digits[] = "0123456789abcdef";
    bool lineHasBytes = false;
    for (size_t i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        std::string token{digits[byte >> 4], digits[byte & 15]};
        if (i + 1 < data.size())
            token += ',';
        // Room is kept for the continuation backslash.
        if (lineHasBytes && line.size() + token.size() + 1 > kLineWidth) {
            out += line + "\\" + kNewLine;
            line = "  ";
        }
        line += token;
        lineHasBytes = true;
    }
    out += line + kNewLine;
}

void AppendValueLine(std::string& out, const RegFile::Value& entry) {
    const std::string name = entry.name.empty() ? "@" : Quote(entry.name);
    const RegistryValue& value = entry.value;
    std::string utf8;
    if (value.type == kRegSz && FitsQuotedString(value.data, utf8)) {
        out += name + "=" + Quote(utf8) + kNewLine;
    } else if (value.type == kRegDword && value.data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.data[size_t(i)]);
        out += name + Format("=dword:%08x", unsigned(number)) + kNewLine;
    } else if (value.type == kRegBinary) {
        AppendHexData(out, name + "=hex:", value.data);
    } else {
        AppendHexData(out, name + Format("=hex(%x):", unsigned(value.type)), value.data);
    }
}

void AppendComments(std::string& out, const std::vector<std::string>& comments) {
    for (const std::string& comment : comments)
        out += comment + kNewLine;
}

} // namespace

std::string RegFile::Serialize() const {
    std::string out = "Windows Registry Editor Version 5.00";
    out += kNewLine;
    for (const Key& key : keys_) {
        out += kNewLine;
        AppendComments(out, key.comments);
        out += "[" + key.path + "]" + kNewLine;
        for (const Value& value : key.values) {
            AppendComments(out, value.comments);
            AppendValueLine(out, value);
        }
    }
    if (!trailingComments_.empty()) {
        out += kNewLine;
        AppendComments(out, trailingComments_);
    }
    out += kNewLine;
    return out;
}

bool RegFile::IsValidKeyPath(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.back() == '\\' ||
        path.find("\\\\") != std::string_view::npos)
        return false;
    return std::none_of(path.begin(), path.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool RegFile::IsValidValueName(std::string_view name) {
    return name.find_first_of("\r\n") == std::string_view::npos;
}

const RegFile::Key* RegFile::FindKey(std::string_view path) const {
    for (const Key& key : keys_)
        if (SameText(key.path, path))
            return &key;
    return nullptr;
}

RegFile::Key* RegFile::FindKey(std::string_view path) {
    return const_cast<Key*>(std::as_const(*this).FindKey(path));
}

bool RegFile::KeyExists(std::string_view path) const {
    return std::any_of(keys_.begin(), keys_.end(),
                       [&](const Key& key) { return IsSameOrBelow(key.path, path); });
}

const RegistryValue* RegFile::FindValue(std::string_view keyPath, std::string_view name) const {
    const Key* key = FindKey(keyPath);
    if (key == nullptr)
        return nullptr;
    for (const Value& value : key->values)
        if (SameText(value.name, name))
            return &value.value;
    return nullptr;
}

bool RegFile::CreateKey(std::string_view path) {
    if (FindKey(path) != nullptr)
        return false;
    // A parent goes before the keys below it that were named without it.
    auto firstChild = std::find_if(keys_.begin(), keys_.end(),
                                   [&](const Key& key) { return IsSameOrBelow(key.path, path); });
    if (firstChild != keys_.end()) {
        keys_.insert(firstChild, Key{std::string(path), {}, {}});
        return true;
    }
    // Otherwise the tree is kept together: the key goes after the last key below its nearest
    // ancestor that the file holds.
    std::string_view ancestor = path;
    for (size_t cut = ancestor.rfind('\\'); cut != std::string_view::npos;
         cut = ancestor.rfind('\\')) {
        ancestor = ancestor.substr(0, cut);
        auto last = std::find_if(keys_.rbegin(), keys_.rend(),
                                 [&](const Key& key) { return IsSameOrBelow(key.path, ancestor); });
        if (last != keys_.rend()) {
            keys_.insert(last.base(), Key{std::string(path), {}, {}});
            return true;
        }
    }
    keys_.push_back(Key{std::string(path), {}, {}});
    return true;
}

void RegFile::SetValue(std::string_view keyPath, std::string_view name, RegistryValue value) {
    CreateKey(keyPath);
    Key* key = FindKey(keyPath);
    for (Value& existing : key->values) {
        if (SameText(existing.name, name)) {
            existing.value = std::move(value);
            return;
        }
    }
    key->values.push_back(Value{std::string(name), std::move(value), {}});
}

bool RegFile::DeleteValue(std::string_view keyPath, std::string_view name) {
    Key* key = FindKey(keyPath);
    if (key == nullptr)
        return false;
    const auto removed =
        std::erase_if(key->values, [&](const Value& value) { return SameText(value.name, name); });
    return removed > 0;
}

void RegFile::DeleteKey(std::string_view path) {
    std::erase_if(keys_, [&](const Key& key) { return IsSameOrBelow(key.path, path); });
}

} // namespace zz
