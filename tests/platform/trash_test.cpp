#include "platform/trash.h"

#include "../support/temp_dir.h"
#include "platform/text.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr char kChildPathVariable[] = "ZZ_TRASH_TEST_PATH";
constexpr int kTrashed = 10;
constexpr int kNotTrashed = 11;

// GIO reads the home and data directories once per process, and every case needs a trash of
// its own: so each case runs in a fresh process of this program, which trashes the path named
// in its environment before any test starts and reports the result in its exit code.
const int kTrashChild = [] {
    if (const char* path = std::getenv(kChildPathVariable))
        std::_Exit(zz::DeleteToRecycleBin(path) ? kTrashed : kNotTrashed);
    return 0;
}();

} // namespace

namespace zz {
namespace {

namespace fs = std::filesystem;

// The exit code of a child that trashes path with HOME at home and the data home below it.
int TrashInChild(const std::string& home, const std::string& path) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view variable = *entry;
        const std::string_view name = variable.substr(0, variable.find('='));
        if (name != "HOME" && name != "XDG_DATA_HOME" && name != "GIO_USE_VFS" &&
            name != kChildPathVariable)
            variables.emplace_back(variable);
    }
    variables.push_back("HOME=" + home);
    variables.push_back("XDG_DATA_HOME=" + home + "/data");
    variables.push_back("GIO_USE_VFS=local");
    variables.push_back(std::string(kChildPathVariable) + "=" + path);
    std::vector<char*> envp;
    for (std::string& variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    char name[] = "zizoduz_tests";
    char filter[] = "--gtest_filter=-*"; // runs nothing should the child not stop by itself
    char* argv[] = {name, filter, nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// A path as the trash's info files carry it: bytes other than unreserved ones and "/" escaped.
std::string UriEscaped(std::string_view path) {
    std::string escaped;
    for (const char c : path) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                (c >= '0' && c <= '9') || std::strchr("-._~/", c);
        escaped += unreserved ? std::string(1, c)
                              : Format("%%%02X", unsigned(static_cast<unsigned char>(c)));
    }
    return escaped;
}

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.MakeDir("work/tree/sub");
        dir_.WriteFile("work/tree/sub/x.txt", "x");
        dir_.WriteFile("work/doomed.txt", "doomed");
        dir_.WriteFile("work/caf\xC3\xA9", "accent");
    }
    std::string Trash(std::string_view relative) const {
        return dir_ / "data/Trash/" + std::string(relative);
    }
    testing::TempDir dir_;
};

TEST_F(TrashTest, FilesAndTreesGoToTheTrash) {
    struct Case {
        std::string asked;       // Windows-1252
        const char* onDisk;      // below work/, UTF-8
        const char* trashedFile; // below files/ in the trash
    } cases[] = {
        {dir_ / "work/DOOMED.TXT", "doomed.txt", "doomed.txt"},
        {dir_ / "work/tree", "tree", "tree/sub/x.txt"},
        {dir_ / "work/caf\xE9", "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        const std::string original = dir_ / "work/" + c.onDisk;
        const std::string content =
            fs::is_directory(original) ? "x" : dir_.ReadFile(std::string("work/") + c.onDisk);
        ASSERT_EQ(TrashInChild(dir_.Path(), c.asked), kTrashed);
        EXPECT_FALSE(fs::exists(original));
        EXPECT_EQ(dir_.ReadFile(std::string("data/Trash/files/") + c.trashedFile), content);
        const std::string info =
            dir_.ReadFile(std::string("data/Trash/info/") + c.onDisk + ".trashinfo");
        EXPECT_NE(info.find("[Trash Info]\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\nPath=" + UriEscaped(original) + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
    }
}

TEST_F(TrashTest, FailuresAndTheLengthLimit) {
    // Names that bring the whole path to exactly 254 and 255 characters.
    const size_t room = 254 - (dir_.Path().size() + std::string("/work/").size());
    const std::string longest(room, 'l');
    const std::string tooLong(room + 1, 't');
    dir_.WriteFile("work/" + longest);
    dir_.WriteFile("work/" + tooLong);
    ASSERT_EQ((dir_ / "work/" + longest).size(), 254u);

    struct Case {
        std::string path;
        int expected;
        bool goneAfter;
    } cases[] = {
        {dir_ / "work/" + tooLong, kNotTrashed, false},
        {dir_ / "work/" + longest, kTrashed, true},
        {dir_ / "work/missing.txt", kNotTrashed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TrashInChild(dir_.Path(), c.path), c.expected);
        EXPECT_EQ(!fs::exists(c.path), c.goneAfter);
    }
    EXPECT_FALSE(DeleteToRecycleBin(""));
    EXPECT_FALSE(DeleteToRecycleBin(dir_ / "work/" + tooLong));
}

} // namespace
} // namespace zz
