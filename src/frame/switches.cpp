#include "frame/switches.h"

#include "platform/error.h"
#include "platform/text.h"
#include "platform/utf16.h"

#include <algorithm>

namespace zz {

namespace {

// The letters of a switch as a person may have meant them: switch characters in front, and
// dashes and underscores inside, dropped; lower case.
std::string SwitchLetters(std::string_view argument) {
    const size_t start = argument.find_first_not_of("-/");
    std::string letters;
    if (start == std::string_view::npos)
        return letters;
    for (const char c : argument.substr(start))
        if (c != '-' && c != '_')
            letters += AsciiLower(c);
    return letters;
}

// Edits (insert, delete, replace) between two short texts.
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

bool IsKnownSwitch(std::string_view argument, const KnownSwitch& known,
                   std::string_view switchChars) {
    return !argument.empty() && switchChars.find(argument.front()) != std::string_view::npos &&
           SameText(argument.substr(1), known.name);
}

// The argument for a message: what the program made of it, cut to a readable length.
std::string Shown(std::string_view argument) {
    constexpr size_t kShown = 60;
    return argument.size() > kShown ? std::string(argument.substr(0, kShown)) + "..."
                                    : std::string(argument);
}

} // namespace

CommandLine CommandLine::FromMain(int argc, const char* const* argv) {
    CommandLine commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string_view raw = argv[i];
        std::string converted = Utf8ToCp1252(raw);
        ArgumentText text = ArgumentText::Faithful;
        if (!IsValidUtf8(raw))
            text = ArgumentText::NotUtf8;
        else if (Cp1252ToUtf8(converted) != raw)
            text = ArgumentText::NotCp1252;
        commandLine.arguments_.push_back(std::move(converted));
        commandLine.texts_.push_back(text);
    }
    return commandLine;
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

std::string_view ResemblingSwitch(std::string_view argument, std::span<const KnownSwitch> known) {
    const std::string letters = SwitchLetters(argument);
    if (letters.empty())
        return {};
    std::string_view best;
    size_t bestDistance = SIZE_MAX;
    for (const KnownSwitch& candidate : known) {
        const std::string name = AsciiLowerCase(candidate.name);
        const size_t distance = EditDistance(letters, name);
        // Close enough to be a slip of the keyboard, yet not a different short word.
        const size_t allowed = name.size() <= 2 ? 0 : name.size() <= 4 ? 1 : 2;
        if (distance <= allowed && distance < bestDistance) {
            best = candidate.name;
            bestDistance = distance;
        }
    }
    return best;
}

void CheckArguments(const CommandLine& commandLine, std::span<const KnownSwitch> known,
                    std::string_view switchChars) {
    const std::vector<std::string>& arguments = commandLine.Arguments();
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A name or value that arrived damaged would name a different file or folder.
        switch (commandLine.TextOf(i)) {
        case ArgumentText::NotUtf8:
            throw Exception(Format("Argument %zu (\"%s\") is not valid UTF-8 text; nothing was "
                                   "written. Give names and values in UTF-8.",
                                   i + 1, Shown(arguments[i]).c_str()));
        case ArgumentText::NotCp1252:
            throw Exception(Format("Argument %zu (\"%s\") holds characters that names and values "
                                   "of this program cannot hold (Windows-1252); nothing was "
                                   "written.",
                                   i + 1, Shown(arguments[i]).c_str()));
        case ArgumentText::Faithful:
            break;
        }
        const std::string_view argument = arguments[i];
        const auto match = std::find_if(known.begin(), known.end(), [&](const KnownSwitch& k) {
            return IsKnownSwitch(argument, k, switchChars);
        });
        if (match != known.end()) {
            // The value is checked for its text only: it may look like a switch.
            if (match->takesValue && i + 1 < arguments.size() &&
                commandLine.TextOf(i + 1) == ArgumentText::Faithful)
                ++i;
            continue;
        }
        const std::string_view meant = ResemblingSwitch(argument, known);
        if (!meant.empty())
            throw Exception(Format("Unknown argument \"%s\": did you mean -%.*s? Nothing was "
                                   "written.",
                                   Shown(argument).c_str(), int(meant.size()), meant.data()));
        throw Exception(Format("Unknown argument \"%s\": it is neither a switch nor the value of "
                               "one. Nothing was written.",
                               Shown(argument).c_str()));
    }
}

} // namespace zz
