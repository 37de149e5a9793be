#include "frame/registry.h"

#include "platform/error.h"
#include "platform/text.h"

#include <cstdint>

namespace zz {

namespace {

constexpr std::string_view kBuilderSettingsRoot = "HKEY_CURRENT_USER\\";

RegistryRoot RootFromText(std::string_view text) {
    if (SameText(text, "HKLM") || SameText(text, "HKEY_LOCAL_MACHINE"))
        return RegistryRoot::LocalMachine;
    if (SameText(text, "HKCR") || SameText(text, "HKEY_CLASSES_ROOT"))
        return RegistryRoot::ClassesRoot;
    return RegistryRoot::CurrentUser;
}

std::string SettingPath(std::string_view name) {
    return std::string(kBuilderSettingsRoot) + std::string(kBuilderSettingsKey) + "\\" +
           std::string(name);
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = AsciiLower(c);
    return hex && c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace

RegistryValuePath ParseRegistryValuePath(std::string_view path) {
    if (path.starts_with('\\'))
        path.remove_prefix(1);
    const size_t first = path.find('\\');
    if (first == std::string_view::npos)
        throw Exception("Invalid registry key format.");
    const size_t last = path.rfind('\\');
    RegistryValuePath parts;
    parts.root = RootFromText(path.substr(0, first));
    if (last > first)
        parts.keyPath = path.substr(first + 1, last - first - 1);
    parts.valueName = path.substr(last + 1);
    return parts;
}

bool RegValueExists(std::string_view path) {
    if (path.empty())
        return false;
    const RegistryValuePath parts = ParseRegistryValuePath(path);
    return QueryRegistryValue(parts.root, parts.keyPath, parts.valueName).has_value();
}

std::string RegReadValue(std::string_view path) {
    if (path.empty())
        return "";
    const RegistryValuePath parts = ParseRegistryValuePath(path);
    const std::optional<RegistryValue> value =
        QueryRegistryValue(parts.root, parts.keyPath, parts.valueName);
    if (!value)
        return "";
    if (value->type == kRegSz || value->type == kRegExpandSz)
        return RegistryStringText(*value);
    // A 32-bit value of another size cannot be read as a number; that error is not reported.
    if (value->type == kRegDword && value->data.size() == 4) {
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value->data[size_t(i)]);
        return std::to_string(int32_t(number));
    }
    return "";
}

void RegWriteValue(std::string_view path, std::string_view value, std::string_view typeName) {
    const RegistryValuePath parts = ParseRegistryValuePath(path);
    const std::unique_ptr<RegistryKeyWriter> key =
        RegistryKeyWriter::Open(parts.root, parts.keyPath);
    if (key == nullptr)
        return;
    if (typeName.empty() || SameText(typeName, "REG_SZ"))
        key->SetValue(parts.valueName, MakeRegistryString(value));
    else if (SameText(typeName, "REG_DWORD"))
        key->SetValue(parts.valueName, MakeRegistryDword(uint32_t(StrToInt(value))));
    else
        throw Exception(Format("Unsupported value type %s", std::string(typeName).c_str()));
}

std::string ReadSetting(std::string_view name, std::string_view defaultValue) {
    const std::string path = SettingPath(name);
    return RegValueExists(path) ? RegReadValue(path) : std::string(defaultValue);
}

void WriteSetting(std::string_view name, std::string_view value) {
    RegWriteValue(SettingPath(name), value, "REG_SZ");
}

int StrToInt(std::string_view text) {
    const auto fail = [&] {
        throw Exception(Format("'%s' is not a valid integer value", std::string(text).c_str()));
    };
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    bool hex = false;
    if (pos < text.size() && text[pos] == '$') {
        hex = true;
        pos += 1;
    } else if (pos + 1 < text.size() && text[pos] == '0' && AsciiLower(text[pos + 1]) == 'x') {
        hex = true;
        pos += 2;
    }
    if (pos == text.size())
        fail();
    // Hex texts may use all 32 bits ("$FFFFFFFF" is -1); decimal ones must fit the sign.
    const uint64_t limit = hex ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
    uint64_t number = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = DigitValue(text[pos], hex);
        if (digit < 0)
            fail();
        number = number * (hex ? 16 : 10) + uint64_t(digit);
        if (number > limit)
            fail();
    }
    uint32_t bits = uint32_t(number);
    if (negative)
        bits = 0u - bits;
    return int32_t(bits);
}

} // namespace zz
