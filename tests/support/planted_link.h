#pragma once

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// Symbolic links as another user of a shared practice folder would plant them: made here and
// handed to the unprivileged user "nobody" (uid 65534). Only root can give a link away, so
// tests that plant links skip elsewhere.
namespace zz::testing {

inline constexpr unsigned kOtherUser = 65534;

inline bool CanPlantLinks() {
    return ::geteuid() == 0;
}

// Makes linkPath a symbolic link to target owned by uid.
inline void PlantLink(const std::string& target, const std::string& linkPath,
                      unsigned uid = kOtherUser) {
    std::filesystem::create_symlink(target, linkPath);
    if (::lchown(linkPath.c_str(), uid, uid) != 0)
        throw std::filesystem::filesystem_error("lchown", linkPath,
                                                std::error_code(errno, std::generic_category()));
}

// The refusal the file layer gives for a link another user planted.
inline std::string PlantedLinkRefusal(const std::string& linkPath) {
    return "Refused to follow the symbolic link " + linkPath +
           " : it belongs to another user (uid " + std::to_string(kOtherUser) + ")";
}

} // namespace zz::testing

#define SKIP_UNLESS_LINKS_CAN_BE_PLANTED()                                                         \
    if (!::zz::testing::CanPlantLinks())                                                           \
    GTEST_SKIP() << "only root can give a link to another user"
