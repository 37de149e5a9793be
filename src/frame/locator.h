#pragma once

#include <string>
#include <string_view>
#include <vector>

// Finds the installed product: its client directory, its main ini file and, for the practice
// that OV_PRACTICE selects, the OVDATA, scripts and templates directories. Directory results
// end with a separator except the scripts directory; "" means not found.
namespace zz {

// The registry key (under HKEY_LOCAL_MACHINE) that holds the client directory.
inline constexpr std::string_view kProductRegistryKey = "SOFTWARE\\Harrowgate Systems\\Orvento";

// The InstallDir value with a trailing separator, or "" when the key or the value is missing
// or empty.
std::string GetClientDir();

// The main ini file of the current practice and session. A terminal-server session (CLIENTNAME
// set and not "CONSOLE") throws "Unable to find ovmain.ini file!" when no candidate exists; a
// local session returns its last candidate whether it exists or not.
std::string FindMainIniFile();

// OV_DATADIR, else the main ini file's DBLocation (default: the client directory); "" when
// neither OV_DATADIR nor a client directory is there.
std::string GetDataDir();

// The "scripts" directory in dataDir (GetDataDir when empty), else "scripts" beside it, returned
// as composed with its ".."; no trailing separator; "" when neither exists.
std::string GetScriptDir(std::string_view dataDir = {});

// OV_LABELSDIR, else the main ini file's LabelsDir; "" without a client directory or when
// neither names a directory.
std::string GetTemplatesDir();

// Appends "(default)" when the default practice's OVDATA directory holds ovmain.ini, then the
// name of every sub-directory of it (except "clean") that holds its own ovmain.ini. OV_PRACTICE
// is emptied for the lookup and set back afterwards.
void GetPractices(std::vector<std::string>& practices);

} // namespace zz
