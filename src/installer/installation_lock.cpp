#include "installer/installation_lock.h"

#include "platform/environment.h"
#include "platform/error.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <algorithm>
#include <cstdlib>

namespace zz {

std::chrono::seconds InstallationLockWait() {
    const std::string text = GetEnv("ZIZODUZ_LOCK_WAIT");
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 6)
        return kDefaultLockWait;
    return std::chrono::seconds(std::atoi(text.c_str()));
}

std::vector<std::unique_ptr<RunLock>>
LockPractices(const std::vector<TPractice>& practices, std::chrono::seconds wait,
              const std::function<void(const std::string&)>& note, bool preview) {
    std::vector<std::string> files;
    for (const TPractice& practice : practices)
        files.push_back(IncludeTrailingPathDelimiter(practice.DataDir) + kLockFileName);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::vector<std::unique_ptr<RunLock>> locks;
    const int seconds = int(wait.count());
    for (const std::string& file : files) {
        const std::string dir = ExtractFileDir(file);
        std::unique_ptr<RunLock> lock = RunLock::Acquire(
            file, wait,
            [&] {
                note(Format("Another run is updating %s: waiting up to %d second(s) for it to "
                            "finish",
                            dir.c_str(), seconds));
            },
            preview);
        if (!lock)
            throw Exception(
                Format("Another run is updating %s: gave up after waiting %d second(s).",
                       dir.c_str(), seconds));
        locks.push_back(std::move(lock));
    }
    return locks;
}

} // namespace zz
