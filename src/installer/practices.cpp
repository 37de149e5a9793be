#include "installer/practices.h"

#include "frame/locator.h"
#include "platform/environment.h"
#include "platform/error.h"
#include "platform/paths.h"

namespace zz {

namespace {

constexpr const char* kDefaultPractice = "(default)";

} // namespace

void CheckInstallation() {
    if (GetScriptDir().empty())
        throw Exception("Unable to locate script directory.");
    if (GetDataDir().empty())
        throw Exception("Unable to locate OVDATA directory.");
    if (GetTemplatesDir().empty())
        throw Exception("Unable to locate templates directory.");
}

std::vector<TPractice> ListPractices() {
    ScopedEnvVar practice("OV_PRACTICE");
    if (GetDataDir().empty())
        throw Exception("No OVDATA directory found.");
    std::vector<std::string> names;
    GetPractices(names);
    std::vector<TPractice> rows;
    for (const std::string& name : names) {
        practice.Set(name == kDefaultPractice ? std::string() : name);
        rows.push_back({ExcludeTrailingPathDelimiter(GetDataDir()),
                        ExcludeTrailingPathDelimiter(GetTemplatesDir())});
    }
    return rows;
}

} // namespace zz
