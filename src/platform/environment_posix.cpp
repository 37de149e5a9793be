#include "platform/environment.h"

#include "platform/error.h"
#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

extern char** environ;

namespace zz {
namespace {

// The environment entry for a UTF-8 name: the exact spelling when present, else the first entry
// whose name matches ignoring the case of A to Z, as names are case-blind on Windows.
std::optional<std::string_view> FindUtf8(std::string_view name) {
    if (name.empty())
        return std::nullopt;
    std::optional<std::string_view> caseBlind;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view entryName = text.substr(0, equals);
        if (entryName == name)
            return text.substr(equals + 1);
        if (!caseBlind && SameText(entryName, name))
            caseBlind = text.substr(equals + 1);
    }
    return caseBlind;
}

// The Windows-1252 value of a variable, or nothing when it is unset.
std::optional<std::string> Find(std::string_view name) {
    const std::optional<std::string_view> value = FindUtf8(Cp1252ToUtf8(name));
    if (!value)
        return std::nullopt;
    return Utf8ToCp1252(*value);
}

bool IsValidName(std::string_view name) {
    return !name.empty() &&
           name.find_first_of(std::string_view("=\0", 2)) == std::string_view::npos;
}

// Sets a variable whose name is known to be valid; false when the OS refuses.
bool SetValid(std::string_view name, std::string_view value) {
    const std::string osName = Cp1252ToUtf8(name);
    std::vector<std::string> otherSpellings;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string_view entryName = text.substr(0, text.find('='));
        if (entryName != osName && SameText(entryName, osName))
            otherSpellings.emplace_back(entryName);
    }
    for (const std::string& spelling : otherSpellings)
        ::unsetenv(spelling.c_str());
    const std::string osValue = Cp1252ToUtf8(value.substr(0, value.find('\0')));
    return ::setenv(osName.c_str(), osValue.c_str(), 1) == 0;
}

} // namespace

std::string GetEnv(std::string_view name, std::string_view defaultValue) {
    std::optional<std::string> value = Find(name);
    if (!value || value->empty())
        return std::string(defaultValue);
    return std::move(*value);
}

std::string ExpandEnvVars(std::string_view text) {
    std::string result;
    size_t position = 0;
    while (position < text.size()) {
        const size_t open = text.find('%', position);
        if (open == std::string_view::npos) {
            result.append(text.substr(position));
            break;
        }
        result.append(text.substr(position, open - position));
        const size_t close = text.find('%', open + 1);
        if (close == std::string_view::npos) {
            result.append(text.substr(open)); // a lone "%" is kept with the rest
            break;
        }
        const std::optional<std::string> value = Find(text.substr(open + 1, close - open - 1));
        // An unknown reference is copied whole and scanning resumes after its closing "%".
        result.append(value ? std::string_view(*value) : text.substr(open, close - open + 1));
        position = close + 1;
        if (result.size() > kMaxExpandedLength)
            break;
    }
    if (result.size() > kMaxExpandedLength)
        return std::string(text);
    return result;
}

void SetEnv(std::string_view name, std::string_view value) {
    if (!IsValidName(name) || !SetValid(name, value))
        throw Exception(Format("Unable to set environment variable %s",
                               std::string(name.substr(0, name.find('\0'))).c_str()));
}

ScopedEnvVar::ScopedEnvVar(std::string name) : name_(std::move(name)) {
    if (!IsValidName(name_))
        throw Exception(Format("Unable to set environment variable %s", name_.c_str()));
    remembered_ = GetEnv(name_);
}

ScopedEnvVar::ScopedEnvVar(std::string name, std::string_view value)
    : ScopedEnvVar(std::move(name)) {
    SetEnv(name_, value);
}

ScopedEnvVar::~ScopedEnvVar() {
    SetValid(name_, remembered_);
}

void ScopedEnvVar::Set(std::string_view value) {
    SetEnv(name_, value);
}

} // namespace zz
