#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zz::testing {

// True when desktop-file-validate can be run; tests that need it skip without it.
inline bool HaveDesktopFileValidate() {
    return std::system("command -v desktop-file-validate >/dev/null 2>&1") == 0;
}

// What desktop-file-validate says about a launcher file (hints left out): empty when the
// file is accepted without errors or warnings, else its messages and exit status.
inline std::string DesktopFileValidateComplaints(const std::string& file) {
    std::string quoted = "'";
    for (char c : file)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const std::string command = "desktop-file-validate --no-hints " + quoted + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run desktop-file-validate";
    std::string output;
    char buffer[512];
    while (size_t count = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, count);
    const int status = ::pclose(pipe);
    if (status != 0)
        output += "exit status " + std::to_string(status);
    return output;
}

} // namespace zz::testing
