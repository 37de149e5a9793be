#include "frame/switches.h"

#include "platform/text.h"

namespace zz {

CommandLine CommandLine::FromMain(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8ToCp1252(argv[i]));
    return CommandLine(std::move(arguments));
}

bool CommandLine::HasSwitch(std::string_view name, std::string_view switchChars) const {
    for (const std::string& argument : arguments_) {
        if (!argument.empty() && switchChars.find(argument.front()) != std::string_view::npos &&
            SameText(std::string_view(argument).substr(1), name))
            return true;
    }
    return false;
}

std::string CommandLine::SwitchValue(std::string_view name, const std::string& defaultValue) const {
    for (size_t i = 0; i < arguments_.size(); ++i) {
        const std::string_view argument = arguments_[i];
        const std::string_view rest =
            argument.empty() ? argument : argument.substr(1, kMaxSwitchNameLength);
        if (SameText(rest, name))
            return i + 1 < arguments_.size() ? arguments_[i + 1] : std::string();
    }
    return defaultValue;
}

} // namespace zz
