#pragma once

#include <string>

// The builder's per-user settings: the output file and the folders its dialogs start in.
namespace zz {

struct BuilderSettings {
    std::string outputfile;
    std::string scriptdir;
    std::string scriptlibdir;
    std::string clientdir;
    std::string templatedir;
};

// Reads outputfile, scriptdir, scriptlibdir, clientdir and templatedir in that order, each
// with its default; scriptlibdir defaults to "lib" in the scriptdir just read.
BuilderSettings ReadBuilderSettings();
// Writes outputfile, scriptdir, scriptlibdir, templatedir and clientdir in that order.
void WriteBuilderSettings(const BuilderSettings& settings);

// "zizoduz_new.exe" in the running program's directory when the user may write there, else
// in the home directory.
std::string DefaultOutputFile();
// The installation's scripts directory when one is found, else "ovdata/scripts" at home.
std::string DefaultScriptDir();
// The installation's client directory when one is found, else "orvento" at home.
std::string DefaultClientDir();

} // namespace zz
