#include "model/regex.h"

#include "platform/error.h"
#include "platform/text.h"

#include <pcre2.h>

#include <memory>

namespace zz {
namespace {

std::string ErrorText(int code) {
    PCRE2_UCHAR buffer[256];
    if (pcre2_get_error_message(code, buffer, sizeof buffer) < 0)
        return Format("error %d", code);
    return reinterpret_cast<const char*>(buffer);
}

struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataFree>;

} // namespace

Regex::Regex(std::string_view pattern) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), 0,
                          &errorCode, &errorOffset, nullptr);
    if (!code_)
        throw Exception(Format("Invalid regular expression \"%.*s\" : %s", int(pattern.size()),
                               pattern.data(), ErrorText(errorCode).c_str()));
}

Regex::~Regex() {
    pcre2_code_free(code_);
}

bool Regex::IsMatch(std::string_view subject) const {
    MatchData data(pcre2_match_data_create_from_pattern(code_, nullptr));
    int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0,
                         data.get(), nullptr);
    if (rc >= 0)
        return true;
    if (rc == PCRE2_ERROR_NOMATCH)
        return false;
    throw Exception(Format("Regular expression match failed : %s", ErrorText(rc).c_str()));
}

std::string Regex::Replace(std::string_view subject, std::string_view replacement) const {
    MatchData data(pcre2_match_data_create_from_pattern(code_, nullptr));
    std::string result;
    size_t copied = 0; // subject bytes already in result
    size_t start = 0;
    uint32_t options = 0;
    while (start <= subject.size()) {
        int rc = pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                             start, options, data.get(), nullptr);
        if (rc == PCRE2_ERROR_NOMATCH) {
            if (options == 0)
                break;
            // No non-empty match at an empty match's position: step over one byte.
            options = 0;
            start++;
            continue;
        }
        if (rc < 0)
            throw Exception(Format("Regular expression match failed : %s", ErrorText(rc).c_str()));
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
        size_t matchStart = ovector[0], matchEnd = ovector[1];
        result.append(subject.substr(copied, matchStart - copied));
        result.append(replacement);
        copied = matchEnd;
        start = matchEnd;
        // After an empty match, look for a non-empty one at the same place before moving on,
        // as Perl does, so the loop always advances.
        options = matchStart == matchEnd ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
    }
    result.append(subject.substr(std::min(copied, subject.size())));
    return result;
}

} // namespace zz
