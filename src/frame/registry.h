#pragma once

#include "platform/registry_store.h"

#include <string>
#include <string_view>

// Registry values addressed by one path text: root, key path and value name separated by
// backslashes, as in "HKLM\SOFTWARE\Harrowgate Systems\Orvento\InstallDir". The root is
// "HKLM"/"HKEY_LOCAL_MACHINE", "HKCR"/"HKEY_CLASSES_ROOT" or, for any other text,
// HKEY_CURRENT_USER.
namespace zz {

// The key of the builder's per-user settings, under HKEY_CURRENT_USER.
inline constexpr std::string_view kBuilderSettingsKey =
    "Software\\Harrowgate Systems\\Orvento Patch Builder";

// A value path taken apart.
struct RegistryValuePath {
    RegistryRoot root = RegistryRoot::CurrentUser;
    std::string keyPath;
    std::string valueName;
};

// One leading backslash is dropped; throws "Invalid registry key format." when no backslash
// is left.
RegistryValuePath ParseRegistryValuePath(std::string_view path);

// False when the key or the value is missing or the path is empty.
bool RegValueExists(std::string_view path);
// String and expandable-string values as stored, 32-bit numbers as decimal text, "" for any
// other type, a missing key or value, or an empty path.
std::string RegReadValue(std::string_view path);
// Writes a "REG_SZ" (also for an empty type name) or "REG_DWORD" value, creating the key;
// a key that cannot be opened for writing makes it a silent no-op. Throws
// "Unsupported value type %s" for other type names and "'%s' is not a valid integer value"
// for a REG_DWORD text that is not an integer.
void RegWriteValue(std::string_view path, std::string_view value, std::string_view typeName = "");

// A builder setting, or the default when it was never written.
std::string ReadSetting(std::string_view name, std::string_view defaultValue);
void WriteSetting(std::string_view name, std::string_view value);

// An integer text as the product's runtime reads one: optional blanks before it, a sign,
// decimal digits or hex digits after "$" or "0x"; throws "'%s' is not a valid integer value"
// for anything else or a number outside 32 bits.
int StrToInt(std::string_view text);

} // namespace zz
