#pragma once

#include <string>
#include <string_view>

struct pcre2_real_code_8;

// A Perl-compatible regular expression over Windows-1252 bytes (no UTF mode), compiled once.
// "(?i)" at the start of a pattern makes it ignore the case of A to Z.
namespace zz {

class Regex {
public:
    // Compiles pattern; a bad pattern raises "Invalid regular expression \"%s\" : %s".
    explicit Regex(std::string_view pattern);
    ~Regex();
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;

    // True when the pattern matches somewhere in subject.
    bool IsMatch(std::string_view subject) const;
    // Subject with every match replaced by replacement, taken literally.
    std::string Replace(std::string_view subject, std::string_view replacement) const;

private:
    pcre2_real_code_8* code_ = nullptr;
};

} // namespace zz
