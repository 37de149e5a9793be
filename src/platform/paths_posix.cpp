#include "platform/paths.h"

#include "platform/text.h"

#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <vector>

namespace zz {

namespace {

bool EntryExists(const std::string& osPath) {
    struct stat info {};
    return ::lstat(osPath.c_str(), &info) == 0;
}

std::vector<std::string> SplitAtDelim(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t delim = path.find(PathDelim, start);
        parts.emplace_back(path.substr(start, delim - start));
        if (delim == std::string_view::npos)
            return parts;
        start = delim + 1;
    }
}

// The entry of directory osDir whose name equals name (Windows-1252) ignoring ASCII case.
// Names are compared in their Windows-1252 form, so a name listed with "¿" for a character
// the code page lacks can be opened again. Of several matches the first in byte order wins,
// so the choice does not depend on the order the file system returns entries in.
std::optional<std::string> FindEntryIgnoringCase(const std::string& osDir, std::string_view name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(osDir.c_str()), ::closedir);
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        if (!SameText(entryName, name) && !SameText(Utf8ToCp1252(entryName), name))
            continue;
        if (!best || entryName < *best)
            best = std::string(entryName);
    }
    return best;
}

// The components of a path that does not exist as spelled, matched one by one.
std::string ResolveCase(std::string_view path) {
    const std::vector<std::string> parts = SplitAtDelim(path);
    std::vector<std::string> osParts;
    osParts.reserve(parts.size());
    for (const std::string& part : parts)
        osParts.push_back(Cp1252ToUtf8(part));
    const auto join = [&](size_t count) {
        std::string joined;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                joined += PathDelim;
            joined += osParts[i];
        }
        return joined;
    };

    // Most paths differ from an existing one only in their last components: find the longest
    // prefix that exists as spelled, so that only the directories after it are read.
    size_t known = parts.size() - 1;
    while (known > 0) {
        const std::string prefix = join(known);
        if (prefix.empty() || EntryExists(prefix)) // empty: the root of an absolute path
            break;
        --known;
    }

    std::string result = join(known);
    for (size_t i = known; i < parts.size(); ++i) {
        const std::string& part = osParts[i];
        std::string next = i == 0 ? part : result + PathDelim + part;
        const bool literal = part.empty() || part == "." || part == "..";
        if (literal || (i > known && EntryExists(next))) {
            result = std::move(next);
            continue;
        }
        const std::string dir = i == 0 ? std::string(".") : result + PathDelim;
        const std::optional<std::string> match = FindEntryIgnoringCase(dir, parts[i]);
        if (!match) {
            // Nothing below a missing component exists: keep the rest as spelled.
            result = std::move(next);
            for (size_t k = i + 1; k < parts.size(); ++k)
                result += PathDelim + osParts[k];
            break;
        }
        result = i == 0 ? *match : result + PathDelim + *match;
    }
    return result;
}

} // namespace

std::string OsPath(std::string_view path) {
    std::string osPath = Cp1252ToUtf8(path);
    if (osPath.empty() || EntryExists(osPath))
        return osPath;
    return ResolveCase(path);
}

} // namespace zz
