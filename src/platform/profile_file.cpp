#include "platform/profile.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/text.h"

#include <optional>

namespace zz {
namespace {

// The file's bytes; empty when it does not exist, nullopt when it exists but cannot be read.
std::optional<std::string> ReadIfPresent(const std::string& path) {
    if (!FileExists(path))
        return DirExists(path) ? std::nullopt : std::optional<std::string>(std::string());
    try {
        return ReadWholeFile(path);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

} // namespace

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    // Like the API, an unreadable file reads as if every value were missing.
    return ReadProfileText(ReadIfPresent(path).value_or(std::string()), section, key, defaultValue);
}

void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string failure = Format("Unable to write to %s", path.c_str());
    // A file that exists but cannot be read is never overwritten.
    const std::optional<std::string> contents = ReadIfPresent(path);
    if (!contents)
        throw Exception(failure);
    const std::optional<std::string> updated = WriteProfileText(*contents, section, key, value);
    if (!updated)
        throw Exception(failure);
    if (*updated == *contents)
        return;
    try {
        WriteWholeFile(path, *updated);
    } catch (const Exception&) {
        throw Exception(failure);
    }
}

} // namespace zz
