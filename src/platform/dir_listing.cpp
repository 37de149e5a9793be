#include "platform/dir_listing.h"

#include "platform/text.h"

namespace zz {

namespace {

// Glob matching with backtracking to the last "*" only, so it takes linear time per star.
// Written here rather than taken from fnmatch: Windows masks treat "[" and "\" as ordinary
// characters and fold only the case of A to Z.
bool MatchesGlob(std::string_view name, std::string_view mask) {
    size_t n = 0;
    size_t m = 0;
    size_t starMask = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

} // namespace

bool MatchesFileMask(std::string_view name, std::string_view mask) {
    if (MatchesGlob(name, mask))
        return true;
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*")
        return MatchesGlob(name, mask.substr(0, mask.size() - 2));
    return false;
}

} // namespace zz
