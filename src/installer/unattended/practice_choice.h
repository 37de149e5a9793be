#pragma once

#include "installer/practices.h"
#include "installer/unattended/options.h"

#include <string>
#include <vector>

// The practices an unattended run updates.
namespace zz {

// The name -practice selects a row by: the practice's name, or "(default)".
inline constexpr const char* kDefaultPracticeName = "(default)";
// The -practice value that selects every practice.
inline constexpr const char* kAllPractices = "*";
// Refused when a run would update no practice.
inline constexpr const char* kNoPracticeChosen =
    "You must select at least one OVDATA directory to update!";

// One row of the practice list with the name it is listed under.
struct TNamedPractice {
    std::string Name;
    TPractice Row;
};

// The practice list as ListPractices builds it, each row with its name; the same errors.
std::vector<TNamedPractice> ListNamedPractices();

// The rows options.Practices selects, in list order and each once; names are compared
// ignoring ASCII case. Without -practice a single listed practice is chosen. Throws
// kNoPracticeChosen when nothing is chosen, or a message naming the first practice that is
// not listed (and the ones that are).
std::vector<TPractice> ChoosePractices(const UnattendedOptions& options,
                                       const std::vector<TNamedPractice>& list);

} // namespace zz
