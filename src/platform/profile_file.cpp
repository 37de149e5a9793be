#include "platform/profile.h"

#include "platform/error.h"
#include "platform/files.h"
#include "platform/text.h"

#include <optional>
#include <utility>

namespace zz {
namespace {

// The file's bytes; empty when it does not exist, nullopt when it exists but cannot be read.
// A planted link refused on the way to a file about to be updated is reported as such.
std::optional<std::string> ReadIfPresent(const std::string& path, bool forUpdate = false) {
    if (!FileExists(path))
        return DirExists(path) ? std::nullopt : std::optional<std::string>(std::string());
    try {
        return ReadWholeFile(path);
    } catch (const ELinkRefused&) {
        if (forUpdate)
            throw;
        return std::nullopt;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

std::string WriteFailure(const std::string& path) {
    return Format("Unable to write to %s", path.c_str());
}

} // namespace

std::string ReadProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultValue) {
    // Like the API, an unreadable file reads as if every value were missing.
    return ReadProfileText(ReadIfPresent(path).value_or(std::string()), section, key, defaultValue);
}

std::string ReadProfileForUpdate(const std::string& path) {
    std::optional<std::string> contents = ReadIfPresent(path, true);
    if (!contents)
        throw Exception(WriteFailure(path));
    return std::move(*contents);
}

void ReplaceProfile(const std::string& path, const std::string& text) {
    try {
        WriteWholeFile(path, text);
    } catch (const ELinkRefused&) {
        throw;
    } catch (const Exception&) {
        throw Exception(WriteFailure(path));
    }
}

void WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    const std::string contents = ReadProfileForUpdate(path);
    const std::optional<std::string> updated = WriteProfileText(contents, section, key, value);
    if (!updated)
        throw Exception(WriteFailure(path));
    if (*updated != contents)
        ReplaceProfile(path, *updated);
}

} // namespace zz
