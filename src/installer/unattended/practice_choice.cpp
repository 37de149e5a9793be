#include "installer/unattended/practice_choice.h"

#include "frame/locator.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>

namespace zz {

namespace {

bool Selects(const std::string& value, const TNamedPractice& practice) {
    return value == kAllPractices || SameText(value, practice.Name);
}

std::string ListedNames(const std::vector<TNamedPractice>& list) {
    if (list.empty())
        return "none";
    std::string names;
    for (const TNamedPractice& practice : list)
        names += (names.empty() ? "\"" : ", \"") + practice.Name + "\"";
    return names;
}

} // namespace

std::vector<TNamedPractice> ListNamedPractices() {
    ScopedEnvVar practice("OV_PRACTICE");
    if (GetDataDir().empty())
        throw Exception("No OVDATA directory found.");
    std::vector<std::string> names;
    GetPractices(names);
    std::vector<TNamedPractice> rows;
    for (const std::string& name : names) {
        practice.Set(name == kDefaultPracticeName ? std::string() : name);
        rows.push_back({name,
                        {ExcludeTrailingPathDelimiter(GetDataDir()),
                         ExcludeTrailingPathDelimiter(GetTemplatesDir())}});
    }
    return rows;
}

std::vector<TPractice> ChoosePractices(const UnattendedOptions& options,
                                       const std::vector<TNamedPractice>& list) {
    // Every name is checked before anything is chosen, so a typo stops the run unwritten.
    for (const std::string& value : options.Practices) {
        const bool found = std::any_of(list.begin(), list.end(), [&](const TNamedPractice& row) {
            return Selects(value, row);
        });
        if (!found && value != kAllPractices)
            throw Exception(Format("The practice \"%s\" was not found. Practices found: %s.",
                                   value.c_str(), ListedNames(list).c_str()));
    }
    std::vector<TPractice> chosen;
    if (options.Practices.empty()) {
        // As in the wizard, a single practice needs no choice.
        if (list.size() == 1)
            chosen.push_back(list.front().Row);
    } else {
        for (const TNamedPractice& row : list)
            if (std::any_of(options.Practices.begin(), options.Practices.end(),
                            [&](const std::string& value) { return Selects(value, row); }))
                chosen.push_back(row.Row);
    }
    if (chosen.empty())
        throw Exception(kNoPracticeChosen);
    return chosen;
}

} // namespace zz
