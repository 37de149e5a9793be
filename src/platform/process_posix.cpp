#include "platform/process.h"

#include "platform/system_info.h"
#include "platform/text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zz {

namespace {

ProcessResult NotStarted(int error) {
    ProcessResult result;
    result.errorCode = error;
    result.error = SystemErrorText(error);
    return result;
}

// Spawns the split command line; returns 0 and the process id, or an errno value. A quiet
// program writes its standard output and error to /dev/null.
int Spawn(std::string_view commandLine, bool ownProcessGroup, pid_t& pid, bool quiet = false) {
    std::vector<std::string> arguments = SplitCommandLine(commandLine);
    if (arguments.empty() || arguments.front().empty())
        return ENOENT;
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argument = Cp1252ToUtf8(argument);
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // Handles are not inherited: only standard output and error pass to the program.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    // Signals this program ignores (a broken pipe, say) keep their usual effect there.
    sigfillset(&signals);
    sigdelset(&signals, SIGKILL);
    sigdelset(&signals, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (ownProcessGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    posix_spawnattr_setflags(&attributes, flags);

    const int error = posix_spawnp(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

// Waits until the process has ended or the time is up; true when it ended.
bool WaitUntilEnded(pid_t pid, int timeoutMs) {
    if (timeoutMs < 0)
        return true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto remainingMs = [&] {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        return int(std::max<long long>(0, left.count()));
    };
    // The system call, not the C library wrapper, so that older C libraries build too.
    const int pidFd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd entry{pidFd, POLLIN, 0};
        int ready;
        do {
            ready = poll(&entry, 1, remainingMs());
        } while (ready < 0 && errno == EINTR);
        close(pidFd);
        return ready != 0;
    }
    // Kernels without process descriptors: look now and then.
    while (true) {
        siginfo_t info{};
        if (waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0)
            return true;
        if (remainingMs() == 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, remainingMs())));
    }
}

} // namespace

ProcessResult RunProcess(std::string_view commandLine, bool /*hidden*/, int timeoutMs) {
    pid_t pid = 0;
    if (const int error = Spawn(commandLine, true, pid); error != 0)
        return NotStarted(error);
    ProcessResult result;
    result.started = true;
    if (!WaitUntilEnded(pid, timeoutMs)) {
        result.timedOut = true;
        kill(-pid, SIGKILL);
    }
    result.exitCode = WaitForExit(pid);
    return result;
}

namespace {

ProcessResult StartInBackground(std::string_view commandLine, bool quiet) {
    pid_t pid = 0;
    if (const int error = Spawn(commandLine, false, pid, quiet); error != 0)
        return NotStarted(error);
    std::thread([pid] { WaitForExit(pid); }).detach();
    ProcessResult result;
    result.started = true;
    return result;
}

} // namespace

ProcessResult StartProcess(std::string_view commandLine, bool /*hidden*/) {
    return StartInBackground(commandLine, false);
}

ProcessResult StartQuietProcess(std::string_view commandLine) {
    return StartInBackground(commandLine, true);
}

unsigned WinExecLike(std::string_view commandLine, bool hidden) {
    const ProcessResult result = StartProcess(commandLine, hidden);
    if (result.started)
        return 33;
    switch (result.errorCode) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EACCES:
    case EPERM:
        return 5;
    case ENOEXEC:
        return 11;
    default:
        return 0;
    }
}

} // namespace zz
