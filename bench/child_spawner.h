// Child processes of the installation benchmark, with their time and peak memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zz::bench {

inline double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct ChildResult {
    double wall = 0;
    double cpu = 0;
    long maxRssKiB = 0;
    int status = 0;
};

// Starts the children from a process forked before the document is made. A child's peak RSS
// as wait4 reports it includes the memory of the process that started it, up to the exec: a
// child of this (large) process would report this process's size.
class Spawner {
public:
    Spawner() {
        int requests[2], replies[2];
        if (::pipe(requests) != 0 || ::pipe(replies) != 0) {
            std::perror("pipe");
            std::exit(1);
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            std::perror("fork");
            std::exit(1);
        }
        if (pid_ == 0) {
            ::close(requests[1]);
            ::close(replies[0]);
            Serve(requests[0], replies[1]);
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        requests_ = requests[1];
        replies_ = replies[0];
    }
    ~Spawner() {
        ::close(requests_);
        ::close(replies_);
        ::waitpid(pid_, nullptr, 0);
    }
    Spawner(const Spawner&) = delete;
    Spawner& operator=(const Spawner&) = delete;

    // Runs args with the current environment, standard output and error going to output.
    ChildResult Run(const std::vector<std::string>& args, const std::string& output) {
        std::vector<std::string> fields{output, std::to_string(args.size())};
        fields.insert(fields.end(), args.begin(), args.end());
        for (char** variable = environ; *variable; ++variable)
            fields.emplace_back(*variable);
        std::string message;
        for (const std::string& field : fields) {
            const uint32_t size = uint32_t(field.size());
            message.append(reinterpret_cast<const char*>(&size), sizeof size);
            message += field;
        }
        const uint32_t total = uint32_t(message.size());
        ChildResult result;
        if (!WriteAll(requests_, &total, sizeof total) ||
            !WriteAll(requests_, message.data(), message.size()) ||
            !ReadAll(replies_, &result, sizeof result)) {
            std::fprintf(stderr, "the spawner process failed\n");
            std::exit(1);
        }
        return result;
    }

private:
    static bool WriteAll(int fd, const void* data, size_t size) {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fd, p, size);
            if (n <= 0)
                return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, size_t size) {
        char* p = static_cast<char*>(data);
        while (size > 0) {
            const ssize_t n = ::read(fd, p, size);
            if (n <= 0)
                return false;
            p += n;
            size -= size_t(n);
        }
        return true;
    }

    static void Serve(int requests, int replies) {
        uint32_t total = 0;
        while (ReadAll(requests, &total, sizeof total)) {
            std::string message(total, '\0');
            if (!ReadAll(requests, message.data(), total))
                return;
            std::vector<std::string> fields;
            for (size_t at = 0; at + sizeof(uint32_t) <= message.size();) {
                uint32_t size = 0;
                std::memcpy(&size, message.data() + at, sizeof size);
                at += sizeof size;
                fields.push_back(message.substr(at, size));
                at += size;
            }
            const size_t argc = size_t(std::stoul(fields.at(1)));
            std::vector<char*> argv, envp;
            for (size_t i = 2; i < fields.size(); ++i)
                (i < 2 + argc ? argv : envp).push_back(fields[i].data());
            argv.push_back(nullptr);
            envp.push_back(nullptr);
            const ChildResult result = Spawn(fields[0], argv, envp);
            if (!WriteAll(replies, &result, sizeof result))
                return;
        }
    }

    static ChildResult Spawn(const std::string& output, std::vector<char*>& argv,
                             std::vector<char*>& envp) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        ChildResult result;
        const auto start = std::chrono::steady_clock::now();
        pid_t pid = 0;
        const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (failed) {
            std::fprintf(stderr, "cannot start %s: %s\n", argv[0], std::strerror(failed));
            result.status = -1;
            return result;
        }
        rusage usage{};
        if (::wait4(pid, &result.status, 0, &usage) != pid) {
            result.status = -1;
            return result;
        }
        result.wall = Seconds(std::chrono::steady_clock::now() - start);
        result.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        result.maxRssKiB = usage.ru_maxrss;
        return result;
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int replies_ = -1;
};

} // namespace zz::bench
