#pragma once

#include <string>
#include <vector>

// The installation checks of the installer's start and the wizard's list of practices.
namespace zz {

// One row of the practice list: a practice's OVDATA and templates directories, each without
// a trailing separator.
struct TPractice {
    std::string DataDir;
    std::string TemplatesDir;
};

// The installer's start-up check: throws "Unable to locate script directory.", "Unable to
// locate OVDATA directory." or "Unable to locate templates directory." for the first one
// missing, or the main ini file search's own error.
void CheckInstallation();

// Every practice with the directories the locator finds for it, "(default)" standing for an
// empty OV_PRACTICE. Throws "No OVDATA directory found." when the current environment has no
// OVDATA directory. OV_PRACTICE is set back afterwards, also on failure (an unset variable
// becomes an empty one).
std::vector<TPractice> ListPractices();

} // namespace zz
