#include "platform/paths.h"

#include <algorithm>
#include <vector>

namespace zz {

namespace {

// Position of the dot that starts the extension of the name part, or npos.
size_t ExtensionStart(std::string_view path) {
    const size_t dot = path.find_last_of('.');
    const size_t delim = path.find_last_of(PathDelim);
    if (dot == std::string_view::npos || (delim != std::string_view::npos && dot < delim))
        return std::string_view::npos;
    return dot;
}

std::string Replaced(std::string_view text, char from, char to) {
    std::string result(text);
    std::replace(result.begin(), result.end(), from, to);
    return result;
}

} // namespace

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    std::string result(path);
    if (!result.empty() && result.back() != PathDelim)
        result += PathDelim;
    return result;
}

std::string ExcludeTrailingPathDelimiter(std::string_view path) {
    if (path.size() > 1 && path.back() == PathDelim)
        path.remove_suffix(1);
    return std::string(path);
}

std::string ExtractFilePath(std::string_view path) {
    const size_t delim = path.find_last_of(PathDelim);
    return delim == std::string_view::npos ? std::string() : std::string(path.substr(0, delim + 1));
}

std::string ExtractFileDir(std::string_view path) {
    return ExcludeTrailingPathDelimiter(ExtractFilePath(path));
}

std::string ExtractFileName(std::string_view path) {
    const size_t delim = path.find_last_of(PathDelim);
    return std::string(delim == std::string_view::npos ? path : path.substr(delim + 1));
}

std::string ExtractFileExt(std::string_view path) {
    const size_t dot = ExtensionStart(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
    const size_t dot = ExtensionStart(path);
    std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
    result += extension;
    return result;
}

std::string LexicallyNormal(std::string_view path) {
    const bool absolute = !path.empty() && path.front() == PathDelim;
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(PathDelim, start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || !absolute)
            parts.push_back(part);
    }
    std::string result = absolute ? std::string(1, PathDelim) : std::string();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            result += PathDelim;
        result += parts[i];
    }
    return result.empty() ? std::string(".") : result;
}

bool LiesInside(std::string_view path, std::string_view directory) {
    if (directory.empty())
        return false;
    const std::string dir = IncludeTrailingPathDelimiter(LexicallyNormal(directory));
    const std::string normal = LexicallyNormal(path);
    return normal.size() > dir.size() && normal.compare(0, dir.size(), dir) == 0;
}

std::string DocumentNameToNative(std::string_view name) {
    return Replaced(name, '\\', PathDelim);
}

std::string NativeToDocumentName(std::string_view name) {
    return Replaced(name, PathDelim, '\\');
}

} // namespace zz
