#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Environment variables with the Windows rules: names matched ignoring the case of A to Z,
// values as Windows-1252 text (the OS side holds UTF-8).
namespace zz {

// The longest expansion ExpandEnvVars returns: what fits a buffer of 1024 characters with its
// terminating NUL.
inline constexpr size_t kMaxExpandedLength = 1023;

// The variable's value, or defaultValue when it is unset or empty. Values of any length are
// returned whole.
std::string GetEnv(std::string_view name, std::string_view defaultValue = {});

// Replaces every %NAME% reference to a set variable by its value. An unknown reference stays
// as written and scanning resumes after its closing "%"; "%%" is no escape; values are not
// expanded again. A result longer than kMaxExpandedLength fails safely: the text is returned
// unexpanded.
std::string ExpandEnvVars(std::string_view text);

// Sets a variable (the empty string included), replacing any spelling of its name that differs
// only in letter case. Throws "Unable to set environment variable %s" for a name that is empty
// or holds "=" or NUL.
void SetEnv(std::string_view name, std::string_view value);

// Sets a variable for a scope, then sets it back to the value it had; a variable that was unset
// (or empty) is restored as the empty string, which GetEnv treats as unset.
class ScopedEnvVar {
public:
    // Remembers the current value without changing it.
    explicit ScopedEnvVar(std::string name);
    ScopedEnvVar(std::string name, std::string_view value);
    ~ScopedEnvVar();
    ScopedEnvVar(const ScopedEnvVar&) = delete;
    ScopedEnvVar& operator=(const ScopedEnvVar&) = delete;

    // Changes the value again within the scope.
    void Set(std::string_view value);
    // The value the variable gets back at the end of the scope.
    const std::string& Remembered() const { return remembered_; }

private:
    std::string name_;
    std::string remembered_;
};

} // namespace zz
