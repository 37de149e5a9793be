#include "platform/file_attributes.h"

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/trusted_path_posix.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace zz {

namespace {

constexpr char kXattrName[] = "user.DOSATTRIB";

bool Unsupported(int error) {
    return error == ENOTSUP || error == ENOSYS;
}

// The leading "0x" hex text of the stored value. Samba follows it with a NUL and binary
// data of its own; Wine stores the text alone.
uint32_t ParseAttributeText(std::string_view value) {
    if (value.size() < 3 || value[0] != '0' || (value[1] != 'x' && value[1] != 'X'))
        return 0;
    uint32_t bits = 0;
    for (size_t i = 2; i < value.size() && i < 10; ++i) {
        const char c = AsciiLower(value[i]);
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0)
            break;
        bits = bits << 4 | uint32_t(digit);
    }
    return bits;
}

uint32_t ReadStoredAttributes(const std::string& osPath) {
    std::vector<char> value(256);
    ssize_t size = ::getxattr(osPath.c_str(), kXattrName, value.data(), value.size());
    if (size < 0 && errno == ERANGE) {
        size = ::getxattr(osPath.c_str(), kXattrName, nullptr, 0);
        if (size > 0) {
            value.resize(size_t(size));
            size = ::getxattr(osPath.c_str(), kXattrName, value.data(), value.size());
        }
    }
    return size > 0 ? ParseAttributeText(std::string_view(value.data(), size_t(size))) : 0;
}

} // namespace

std::optional<uint32_t> GetDosAttributes(std::string_view path) {
    const std::string osPath = OsPath(path);
    struct stat info {};
    if (osPath.empty() || ::stat(osPath.c_str(), &info) != 0)
        return std::nullopt;
    const uint32_t stored = ReadStoredAttributes(osPath) & ~kFileAttributeDirectory;
    return S_ISDIR(info.st_mode) ? stored | kFileAttributeDirectory : stored;
}

bool SetDosAttributes(std::string_view path, uint32_t attributes) {
    const std::string osPath = OsPath(path);
    struct stat info {};
    if (osPath.empty() || ::stat(osPath.c_str(), &info) != 0)
        return false;
    // The attributes land on the entry a link leads to: only trusted links lead there.
    (void)posix::OpenParent(osPath, true);
    attributes &= ~(kFileAttributeDirectory | kFileAttributeNormal);
    if (attributes == 0) {
        // Nothing worth storing: an entry without the extended attribute has none.
        if (::removexattr(osPath.c_str(), kXattrName) == 0)
            return true;
        return errno == ENODATA || Unsupported(errno);
    }
    if (S_ISDIR(info.st_mode))
        attributes |= kFileAttributeDirectory;
    // The text alone, as Wine writes it; Samba reads this form too. Samba's binary tail is
    // dropped because it repeats the old attributes.
    const std::string text = Format("0x%x", unsigned(attributes));
    if (::setxattr(osPath.c_str(), kXattrName, text.data(), text.size(), 0) == 0)
        return true;
    return Unsupported(errno);
}

bool IsReadOnly(std::string_view path) {
    const std::optional<uint32_t> attributes = GetDosAttributes(path);
    return attributes && (*attributes & kFileAttributeReadOnly) != 0;
}

bool SetReadOnly(std::string_view path, bool readOnly) {
    const std::optional<uint32_t> attributes = GetDosAttributes(path);
    if (!attributes)
        return false;
    const uint32_t changed =
        readOnly ? *attributes | kFileAttributeReadOnly : *attributes & ~kFileAttributeReadOnly;
    return changed == *attributes || SetDosAttributes(path, changed);
}

} // namespace zz
