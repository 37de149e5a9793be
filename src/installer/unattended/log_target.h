#pragma once

#include "installer/practices.h"

#include <string>
#include <vector>

// Keeping the log of an unattended run off the files the run reads or writes.
namespace zz {

class TInstallerEngine;

// Where a run must not put its log: files it reads or writes, and folders whose files it
// writes, replaces or deletes.
struct RunFiles {
    std::vector<std::string> Files;
    std::vector<std::string> Folders;
};

// The document file (or the patch executable), and for each chosen practice its ovmain.ini,
// its scripts, backup and templates folders, and the client files of the patch read by engine.
RunFiles FilesOfTheRun(const std::string& document, const TInstallerEngine& engine,
                       const std::vector<TPractice>& practices);

// Throws, naming both, when logFile is one of the files or lies inside one of the folders
// once links and ".." are resolved (names compared ignoring the case of A to Z, as the file
// layer finds them).
void CheckLogTarget(const std::string& logFile, const RunFiles& files);

} // namespace zz
