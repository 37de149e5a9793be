#pragma once

#include <string>

// The log of an installer run, as the steps of the run see it.
namespace zz {

class RunLog {
public:
    virtual ~RunLog() = default;
    // Appends a line to the log; an empty line adds nothing.
    virtual void AddToLog(const std::string& line) = 0;
    // Counts one error of the run and logs "ERROR : " followed by text.
    virtual void LogError(const std::string& text) = 0;
};

} // namespace zz
