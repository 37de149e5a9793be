#pragma once

#include <string>
#include <string_view>
#include <vector>

// Start-menu shortcuts of a patch: the folder tokens, one link, and the patch's list of
// "link name, target" lines.
namespace zz {

class RunLog;

// The link folder of a shortcut line whose link name is neither absolute nor placed by a
// folder token.
inline constexpr std::string_view kDefaultShortcutFolder =
    "%COMMON_PROGRAMS%\\Wrenfield\\Orvento\\";

// Works out the programs folders from the platform, as the program does once at start-up.
// Calling it again re-reads them (tests point the XDG variables elsewhere and call it).
void InitShortcutFolders();
// The current user's start-menu programs folder, "%programs%"; worked out on first use when
// InitShortcutFolders has not run.
std::string ProgramsFolder();
// The all-users programs folder, "%common_programs%" (the user's on a Windows 9x system).
std::string CommonProgramsFolder();

// True for a drive path ("C:\x": the first ":" is the second character), a network path
// ("\\server\x") and a native absolute path ("/x").
bool IsAbsolutePath(std::string_view path);

// The text with every "%programs%", then every "%common_programs%", replaced by its folder,
// letter case ignored.
std::string ExpandFolderTokens(std::string_view text);

// Creates or replaces the link linkName (native, without extension, folder tokens allowed)
// that starts target in target's directory, described by linkName as given. The folder that
// holds it must exist.
void CreateShortcut(const std::string& linkName, const std::string& target);

// Creates the shortcut of every "link name, target" line in order, logging each one. A link
// name without a folder token or an absolute path goes to kDefaultShortcutFolder; a relative
// target is taken from the client directory. A line without exactly two fields, or whose link
// has no name of its own, counts an error and is skipped; the first failing link counts an
// error and ends the processing.
void CreateShortcuts(const std::vector<std::string>& lines, RunLog& log);
// What CreateShortcuts would do, logged as "Would create shortcut ..." or "Would replace
// shortcut ..." lines with the same errors, creating nothing. A link whose folder is missing
// counts the error CreateShortcuts would meet and ends the processing.
void PreviewShortcuts(const std::vector<std::string>& lines, RunLog& log);

} // namespace zz
