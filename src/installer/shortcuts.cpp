#include "installer/shortcuts.h"

#include "frame/locator.h"
#include "installer/run_log.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/launcher_entry.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"
#include "platform/system_info.h"
#include "platform/text.h"

#include <exception>
#include <mutex>
#include <optional>

namespace zz {

namespace {

constexpr std::string_view kProgramsToken = "%programs%";
constexpr std::string_view kCommonProgramsToken = "%common_programs%";
constexpr int kNtPlatform = 2;

struct ShortcutFolders {
    bool known = false;
    std::string programs;
    std::string commonPrograms;
};

std::mutex foldersMutex;
ShortcutFolders folders;

void InitFoldersLocked() {
    folders.programs = GetSpecialFolder(SpecialFolder::Programs);
    folders.commonPrograms = GetWindowsPlatform() == kNtPlatform
                                 ? GetSpecialFolder(SpecialFolder::CommonPrograms)
                                 : folders.programs;
    folders.known = true;
}

ShortcutFolders CurrentFolders() {
    std::lock_guard lock(foldersMutex);
    if (!folders.known)
        InitFoldersLocked();
    return folders;
}

// Every occurrence of token, letter case ignored, replaced by value; the inserted value is not
// searched again.
std::string ReplaceText(std::string_view text, std::string_view token, std::string_view value) {
    std::string result;
    size_t pos = 0;
    while (pos < text.size()) {
        if (StartsWithText(text.substr(pos), token)) {
            result += value;
            pos += token.size();
        } else {
            result += text[pos++];
        }
    }
    return result;
}

// A link that names its folder with a token is already placed; it gets no default folder.
bool StartsWithFolderToken(std::string_view link) {
    return StartsWithText(link, kProgramsToken) || StartsWithText(link, kCommonProgramsToken);
}

std::vector<std::string_view> SplitAtCommas(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return fields;
        start = comma + 1;
    }
}

// A shortcut line read: the link (expanded, native) and the target to start.
struct ShortcutLine {
    std::string link;
    std::string target;
};

// The line as a message shows it: a NUL would end the text there.
std::string Printable(std::string_view line) {
    std::string text;
    for (const char c : line)
        text += c == '\0' ? std::string("\\0") : std::string(1, c);
    return text;
}

// A launcher entry is only ever written into one of the programs folders: a line from a
// patch must not replace an arbitrary file with an entry.
void CheckLinkPlace(const std::string& link, const ShortcutFolders& current) {
    if (LiesInside(link, current.programs) || LiesInside(link, current.commonPrograms))
        return;
    throw Exception(Format("Refused the shortcut \"%s\" : it does not lie in the programs folder "
                           "%s or %s",
                           link.c_str(), current.programs.c_str(), current.commonPrograms.c_str()));
}

// The link and target of a line; nothing (after counting the error) for a malformed line.
// A line whose link would land outside the programs folders is refused by an error, which
// counts as a failed link.
std::optional<ShortcutLine> ReadShortcutLine(std::string_view line, RunLog& log) {
    // "&#0;" in a document puts a NUL here; the OS would cut the name at it.
    if (line.find('\0') != std::string_view::npos)
        throw Exception(Format("Refused the shortcut line \"%s\" : it holds a NUL character",
                               Printable(line).c_str()));
    const std::vector<std::string_view> fields = SplitAtCommas(line);
    if (fields.size() != 2) {
        log.LogError("Invalid shortcut format!");
        return std::nullopt;
    }
    std::string link(Trim(fields[0]));
    if (!IsAbsolutePath(link) && !StartsWithFolderToken(link))
        link = std::string(kDefaultShortcutFolder) + link;
    // Names in patch documents use "\"; the folders the tokens stand for are native already.
    link = DocumentNameToNative(link);
    // A link without a name of its own would be a nameless file that no menu shows.
    if (ExtractFileName(link).empty()) {
        log.LogError("Invalid shortcut format!");
        return std::nullopt;
    }
    link = ExpandFolderTokens(link);
    CheckLinkPlace(link, CurrentFolders());
    // Written where it was checked: a ".." after a linked folder would lead elsewhere.
    link = LexicallyNormal(link);
    std::string target = DocumentNameToNative(Trim(fields[1]));
    if (!IsAbsolutePath(target))
        target = IncludeTrailingPathDelimiter(GetClientDir()) + target;
    return ShortcutLine{std::move(link), std::move(target)};
}

// Runs act on every well-formed line in order; the first error it raises counts and ends the
// processing.
template <class Act>
void ForEachShortcut(const std::vector<std::string>& lines, RunLog& log, Act act) {
    try {
        for (const std::string& line : lines)
            if (std::optional<ShortcutLine> shortcut = ReadShortcutLine(line, log))
                act(*shortcut);
    } catch (const std::exception& error) {
        log.LogError(std::string("An error occurred while processing shortcuts : ") + error.what());
    }
}

} // namespace

void InitShortcutFolders() {
    std::lock_guard lock(foldersMutex);
    InitFoldersLocked();
}

std::string ProgramsFolder() {
    return CurrentFolders().programs;
}

std::string CommonProgramsFolder() {
    return CurrentFolders().commonPrograms;
}

bool IsAbsolutePath(std::string_view path) {
    return path.find(':') == 1 || path.starts_with("\\\\") || path.starts_with(PathDelim);
}

std::string ExpandFolderTokens(std::string_view text) {
    const ShortcutFolders current = CurrentFolders();
    return ReplaceText(ReplaceText(text, kProgramsToken, current.programs), kCommonProgramsToken,
                       current.commonPrograms);
}

void CreateShortcut(const std::string& linkName, const std::string& target) {
    ShellLink link;
    link.target = target;
    link.workingDirectory = ExtractFilePath(target);
    link.description = linkName;
    SaveShellLink(ExpandFolderTokens(linkName), link);
}

void CreateShortcuts(const std::vector<std::string>& lines, RunLog& log) {
    ForEachShortcut(lines, log, [&log](const ShortcutLine& shortcut) {
        CreateShortcut(shortcut.link, shortcut.target);
        log.AddToLog(Format("Creating shortcut \"%s\" -> \"%s\".", shortcut.link.c_str(),
                            shortcut.target.c_str()));
    });
}

void PreviewShortcuts(const std::vector<std::string>& lines, RunLog& log) {
    ForEachShortcut(lines, log, [&log](const ShortcutLine& shortcut) {
        const std::string file = ShellLinkFileName(shortcut.link);
        // The one failure that can be told beforehand: the link's folder is never created.
        const std::string folder = ExtractFilePath(file);
        CheckLinksOnPath(file);
        if (!DirExists(folder))
            throw Exception(Format("Cannot write file %s : the folder %s does not exist",
                                   file.c_str(), ExcludeTrailingPathDelimiter(folder).c_str()));
        log.AddToLog(Format("Would %s shortcut \"%s\" -> \"%s\".",
                            FileExists(file) ? "replace" : "create", shortcut.link.c_str(),
                            shortcut.target.c_str()));
    });
}

} // namespace zz
