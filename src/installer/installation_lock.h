#pragma once

#include "installer/practices.h"
#include "platform/run_lock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One run at a time per practice: two runs that update the same OVDATA directory at once lose
// each other's ini keys and templates.
namespace zz {

// The lock file every run holds in each OVDATA directory it updates.
inline constexpr const char* kLockFileName = ".zizoduz.lock";
// How long a run waits for another one before it gives up.
inline constexpr std::chrono::seconds kDefaultLockWait{120};

// The wait of this run: kDefaultLockWait, or the whole seconds in ZIZODUZ_LOCK_WAIT (so that
// scripts and tests can choose not to wait).
std::chrono::seconds InstallationLockWait();

// Locks the OVDATA directory of every practice before the first write, in the order of the
// lock files' paths, so that two runs never wait for each other crosswise. note gets a line
// when the run has to wait. A dry run (preview) takes shared locks and makes no lock file: it
// waits for a run as a run would, but not for other previews. Throws "Another run is updating
// %s: gave up after waiting %d second(s)." when a lock cannot be had in time, or the lock
// file's error.
std::vector<std::unique_ptr<RunLock>>
LockPractices(const std::vector<TPractice>& practices, std::chrono::seconds wait,
              const std::function<void(const std::string&)>& note, bool preview = false);

} // namespace zz
