#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// DOS file attributes, kept as Wine and Samba keep them on Linux: the extended attribute
// "user.DOSATTRIB" holds the attribute bits as hex text ("0x11": a read-only directory).
// Where the file system has no extended attributes, nothing is stored: every entry reads
// as having no attributes and setting them does nothing.
namespace zz {

inline constexpr uint32_t kFileAttributeReadOnly = 0x01;
inline constexpr uint32_t kFileAttributeHidden = 0x02;
inline constexpr uint32_t kFileAttributeSystem = 0x04;
inline constexpr uint32_t kFileAttributeDirectory = 0x10;
inline constexpr uint32_t kFileAttributeArchive = 0x20;
inline constexpr uint32_t kFileAttributeNormal = 0x80;

// The attributes of an entry (the directory bit follows the entry's type), or nothing when
// the path does not exist.
std::optional<uint32_t> GetDosAttributes(std::string_view path);
// Replaces the attributes of an entry; the directory bit follows the entry's type and
// kFileAttributeNormal means none. False when the path does not exist or cannot be changed;
// ELinkRefused when a link of another user leads there (see files.h).
bool SetDosAttributes(std::string_view path, uint32_t attributes);

// True when the entry carries the read-only attribute.
bool IsReadOnly(std::string_view path);
// Sets or clears the read-only attribute, keeping the other attributes.
bool SetReadOnly(std::string_view path, bool readOnly);

} // namespace zz
