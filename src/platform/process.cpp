#include "platform/process.h"

namespace zz {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

std::vector<std::string> SplitCommandLine(std::string_view line) {
    std::vector<std::string> arguments;
    size_t pos = 0;
    while (pos < line.size() && IsBlank(line[pos]))
        ++pos;
    if (pos == line.size())
        return arguments;

    // The program name knows no escapes: a path such as "C:\Tools\" ends at its quote.
    std::string program;
    if (line[pos] == '"') {
        const size_t close = line.find('"', pos + 1);
        program = line.substr(pos + 1, close == std::string_view::npos ? close : close - pos - 1);
        pos = close == std::string_view::npos ? line.size() : close + 1;
    } else {
        while (pos < line.size() && !IsBlank(line[pos]))
            program += line[pos++];
    }
    arguments.push_back(std::move(program));

    while (true) {
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        if (pos == line.size())
            break;
        std::string argument;
        bool quoted = false;
        while (pos < line.size() && (quoted || !IsBlank(line[pos]))) {
            if (line[pos] == '\\') {
                size_t count = 0;
                while (pos < line.size() && line[pos] == '\\')
                    ++count, ++pos;
                if (pos < line.size() && line[pos] == '"') {
                    argument.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        argument += '"';
                        ++pos;
                    }
                } else {
                    argument.append(count, '\\');
                }
            } else if (line[pos] == '"') {
                ++pos;
                if (quoted && pos < line.size() && line[pos] == '"') {
                    argument += '"';
                    ++pos;
                }
                quoted = !quoted;
            } else {
                argument += line[pos++];
            }
        }
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

} // namespace zz
