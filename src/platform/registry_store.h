#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The registry: per-user and per-machine stores of typed values under a tree of keys.
//
// Key paths are relative to a root, their parts separated by backslashes ("" is the root
// itself); key and value names are Windows-1252 text compared ignoring ASCII case; the empty
// value name is the key's default value. A store file that is damaged or cannot be read
// raises zz::Exception naming the file; a missing one is an empty root.
namespace zz {

enum class RegistryRoot { CurrentUser, LocalMachine, ClassesRoot };

// Value types, numbered as the Windows registry numbers them.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

// A value as the Windows registry holds it: strings are UTF-16LE with a terminating NUL,
// 32-bit numbers four little-endian bytes.
struct RegistryValue {
    uint32_t type = kRegNone;
    std::string data;

    bool operator==(const RegistryValue&) const = default;
};

// A string value holding Windows-1252 text.
RegistryValue MakeRegistryString(std::string_view text, uint32_t type = kRegSz);
RegistryValue MakeRegistryDword(uint32_t number);
// The Windows-1252 text of string data, up to its first NUL.
std::string RegistryStringText(const RegistryValue& value);

// The root's name as registry files spell it ("HKEY_CURRENT_USER").
const char* RegistryRootName(RegistryRoot root);

// The file that stores a root (an OS path).
std::string RegistryStorePath(RegistryRoot root);

// Whether the key exists; false for a name no key can have.
bool RegistryKeyExists(RegistryRoot root, std::string_view keyPath);

// The value, or nothing when the key or the value is missing or the store may not be read.
std::optional<RegistryValue> QueryRegistryValue(RegistryRoot root, std::string_view keyPath,
                                                std::string_view valueName);

// A key opened for writing. It holds the store's lock while it lives, so that writers in
// other processes wait instead of losing each other's values; keep it briefly.
class RegistryKeyWriter {
public:
    // Opens the key, creating it and its parents; nullptr when it cannot be opened (a name no
    // key can have, a store that may not be written).
    static std::unique_ptr<RegistryKeyWriter> Open(RegistryRoot root, std::string_view keyPath);
    ~RegistryKeyWriter();
    RegistryKeyWriter(const RegistryKeyWriter&) = delete;
    RegistryKeyWriter& operator=(const RegistryKeyWriter&) = delete;

    // Sets the value and saves the store; throws "Failed to set data for '%s' : %s".
    void SetValue(std::string_view valueName, const RegistryValue& value);
    // Removes the value when present and saves the store.
    void DeleteValue(std::string_view valueName);

private:
    struct State;
    explicit RegistryKeyWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace zz
