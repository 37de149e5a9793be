#include "platform/registry_store.h"

#include "platform/utf16.h"

#include <algorithm>

namespace zz {

RegistryValue MakeRegistryString(std::string_view text, uint32_t type) {
    return RegistryValue{type, Utf16ToLeBytes(Cp1252ToUtf16(text) + u'\0')};
}

RegistryValue MakeRegistryDword(uint32_t number) {
    std::string data(4, '\0');
    for (size_t i = 0; i < 4; ++i)
        data[i] = char((number >> (8 * i)) & 0xFF);
    return RegistryValue{kRegDword, std::move(data)};
}

std::string RegistryStringText(const RegistryValue& value) {
    std::u16string units = Utf16FromLeBytes(value.data);
    units.resize(std::min(units.size(), units.find(u'\0')));
    return Utf16ToCp1252(units);
}

const char* RegistryRootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::LocalMachine:
        return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
        break;
    }
    return "HKEY_CURRENT_USER";
}

} // namespace zz
