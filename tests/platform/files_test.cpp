#include "platform/files.h"

#include "../support/temp_dir.h"
#include "platform/error.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zz {
namespace {

namespace fs = std::filesystem;

// Names in the scratch directory, sorted, so a test sees every file an operation left behind.
std::vector<std::string> NamesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// Restores the working directory when a test changed it.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir) : saved_(fs::current_path()) {
        fs::current_path(dir);
    }
    ~WorkingDirectory() { fs::current_path(saved_); }

private:
    fs::path saved_;
};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.WriteFile("ovmain.ini", "[Orvento]\r\n");
        dir_.MakeDir("Templates/1_Main");
    }
    std::string At(std::string_view relative) const { return dir_ / relative; }
    testing::TempDir dir_;
};

TEST_F(FilesTest, ExistenceChecks) {
    struct Case {
        std::string path;
        bool file;
        bool directory;
    } cases[] = {
        {At("ovmain.ini"), true, false},
        {At("OVMAIN.INI"), true, false},
        {At("Templates"), false, true},
        {At("TEMPLATES/1_main/"), false, true},
        {At("missing"), false, false},
        {At("ovmain.ini/x"), false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileExists(c.path), c.file);
        EXPECT_EQ(DirExists(c.path), c.directory);
    }
}

TEST_F(FilesTest, ForceDirsCreatesEveryMissingLevel) {
    struct Case {
        std::string asked;
        std::vector<std::string> created; // relative to the scratch directory, on disk
        std::vector<std::string> absent;
    } cases[] = {
        {At("a/b/c/"), {"a", "a/b", "a/b/c"}, {}},
        {At("TEMPLATES/1_MAIN/new"), {"Templates/1_Main/new"}, {"TEMPLATES"}},
        {At("a//d"), {"a/d"}, {}},
        {At("ovmain.ini/sub/deeper"), {}, {"ovmain.ini/sub"}}, // failures are ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        ForceDirs(c.asked);
        for (const std::string& created : c.created)
            EXPECT_TRUE(fs::is_directory(At(created))) << created;
        for (const std::string& absent : c.absent)
            EXPECT_FALSE(dir_.Exists(absent)) << absent;
    }
}

TEST_F(FilesTest, ForceDirsNeverCreatesTheFirstComponent) {
    const WorkingDirectory inside(dir_.Path());
    ForceDirs("first/second");
    EXPECT_FALSE(dir_.Exists("first"));
    ForceDirs("templates/x/y/");
    EXPECT_TRUE(fs::is_directory(At("Templates/x/y")));
    ForceDirs("single");
    EXPECT_FALSE(dir_.Exists("single"));
}

TEST_F(FilesTest, SingleStepOperationsReportLikeWindows) {
    enum class Op { CreateDir, RemoveDir, DeleteFile };
    struct Case {
        Op op;
        const char* path;
        bool result;
        int error; // errno after a failure
    } cases[] = {
        {Op::CreateDir, "New", true, 0},
        {Op::CreateDir, "NEW", false, EEXIST},
        {Op::CreateDir, "missing/new", false, ENOENT},
        {Op::RemoveDir, "Templates", false, ENOTEMPTY},
        {Op::RemoveDir, "new", true, 0},
        {Op::RemoveDir, "new", false, ENOENT},
        {Op::DeleteFile, "Templates", false, EISDIR},
        {Op::DeleteFile, "OVMAIN.INI", true, 0},
        {Op::DeleteFile, "ovmain.ini", false, ENOENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        errno = 0;
        const bool result = c.op == Op::CreateDir   ? CreateDir(At(c.path))
                            : c.op == Op::RemoveDir ? RemoveDir(At(c.path))
                                                    : DeleteFile(At(c.path));
        EXPECT_EQ(result, c.result);
        if (!c.result) {
            EXPECT_EQ(errno, c.error);
        }
    }
    EXPECT_EQ(NamesIn(dir_.Path()), std::vector<std::string>{"Templates"});
}

TEST_F(FilesTest, MoveFileReplacing) {
    struct Case {
        const char* from;
        const char* to;
        bool result;
        std::vector<std::string> namesAfter; // of the scratch directory
        const char* movedTo;                 // on disk, holding the source's content
    } cases[] = {
        {"a.txt", "b.txt", true, {"Templates", "b.txt", "ovmain.ini"}, "b.txt"},
        {"a.txt", "B.TXT", true, {"Templates", "b.txt", "ovmain.ini"}, "b.txt"},
        {"a.txt", "A.TXT", true, {"A.TXT", "Templates", "b.txt", "ovmain.ini"}, "A.TXT"},
        {"missing", "c.txt", false, {"Templates", "a.txt", "b.txt", "ovmain.ini"}, nullptr},
        {"templates/1_MAIN",
         "TEMPLATES/2_Main",
         true,
         {"Templates", "a.txt", "b.txt", "ovmain.ini"},
         "Templates/2_Main"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        dir_.WriteFile("a.txt", "source");
        dir_.WriteFile("b.txt", "old target");
        errno = 0;
        EXPECT_EQ(MoveFileReplacing(At(c.from), At(c.to)), c.result);
        EXPECT_EQ(NamesIn(dir_.Path()), c.namesAfter);
        if (!c.movedTo)
            EXPECT_EQ(errno, ENOENT);
        else if (fs::is_regular_file(At(c.movedTo)))
            EXPECT_EQ(dir_.ReadFile(c.movedTo), "source");
        else
            EXPECT_TRUE(fs::is_directory(At(c.movedTo)));
        for (const char* name : {"a.txt", "A.TXT", "b.txt"})
            fs::remove(At(name));
    }
}

TEST_F(FilesTest, ReadWholeFile) {
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    dir_.WriteFile("Data.bin", bytes);
    EXPECT_EQ(ReadWholeFile(At("data.BIN")), bytes);
    dir_.WriteFile("empty");
    EXPECT_EQ(ReadWholeFile(At("empty")), "");

    struct Case {
        std::string path;
        std::string message;
    } failures[] = {
        {At("missing.ini"),
         "Cannot open file " + At("missing.ini") + " : No such file or directory"},
        {At("templates"), "Cannot read file " + At("templates") + " : Is a directory"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.path);
        try {
            ReadWholeFile(c.path);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST_F(FilesTest, WriteWholeFileCreatesNewFilesAsSpelled) {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    WriteWholeFile(At("Templates/New.TXT"), "abc");
    WriteWholeFile(At("caf\xE9.txt"), ""); // Windows-1252 name, UTF-8 on disk
    EXPECT_EQ(dir_.ReadFile("Templates/New.TXT"), "abc");
    EXPECT_EQ(ModeOf(At("Templates/New.TXT")), 0666 & ~mask);
    EXPECT_EQ(NamesIn(At("Templates")), (std::vector<std::string>{"1_Main", "New.TXT"}));
    EXPECT_TRUE(fs::is_regular_file(At("caf\xC3\xA9.txt")));
    EXPECT_EQ(fs::file_size(At("caf\xC3\xA9.txt")), 0u);
}

TEST_F(FilesTest, WriteWholeFileReplacesTheEntryFoundIgnoringCase) {
    fs::permissions(At("ovmain.ini"), fs::perms(0640));
    const bool xattrs = ::setxattr(At("ovmain.ini").c_str(), "user.DOSATTRIB", "0x21", 4, 0) == 0;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(At("ovmain.ini").c_str(), 1234, 1234), 0);
    }

    WriteWholeFile(At("OVMAIN.INI"), "[Orvento]\r\nDBLocation=x\r\n");

    EXPECT_EQ(NamesIn(dir_.Path()), (std::vector<std::string>{"Templates", "ovmain.ini"}));
    EXPECT_EQ(dir_.ReadFile("ovmain.ini"), "[Orvento]\r\nDBLocation=x\r\n");
    EXPECT_EQ(ModeOf(At("ovmain.ini")), 0640u);
    if (xattrs) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(At("ovmain.ini").c_str(), "user.DOSATTRIB", value, sizeof value), 4);
        EXPECT_STREQ(value, "0x21");
    }
    if (root) {
        struct stat info {};
        ASSERT_EQ(::stat(At("ovmain.ini").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 1234u);
    }
}

TEST_F(FilesTest, WriteWholeFileWritesThroughALink) {
    dir_.WriteFile("real.ini", "old");
    fs::create_symlink("real.ini", At("link.ini"));
    WriteWholeFile(At("LINK.ini"), "new");
    EXPECT_TRUE(fs::is_symlink(At("link.ini")));
    EXPECT_EQ(dir_.ReadFile("real.ini"), "new");
}

TEST_F(FilesTest, WriteWholeFileFailuresLeaveNothingBehind) {
    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {At("missing/x.txt"),
         "Cannot write file " + At("missing/x.txt") + " : No such file or directory"},
        {At("templates"), "Cannot write file " + At("templates") + " : Is a directory"},
        {"", "Cannot write file  : No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            WriteWholeFile(c.path, "data");
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    EXPECT_EQ(NamesIn(dir_.Path()), (std::vector<std::string>{"Templates", "ovmain.ini"}));
    EXPECT_EQ(NamesIn(At("Templates")), std::vector<std::string>{"1_Main"});
}

} // namespace
} // namespace zz

namespace zz {
namespace {

TEST_F(FilesTest, LeftoverTemporaryFilesOfWritersGoneAreRemoved) {
    // Linux hands out no pid above 4194304: that writer was killed for sure.
    const struct {
        std::string name;
        bool stays;
        const char* why;
    } cases[] = {
        {TemporaryFileName("killed00", 4194305), false, "its writer is gone"},
        {TemporaryFileName("running0", 1), true, "its writer still runs"},
        {".zizoduz-abcdefgh.tmp", true, "an older name tells no writer"},
        {".zizoduz-abcdefgh-4194305-other-machine.example.tmp", true, "another machine's"},
        {"keep.tmp", true, "not ours"},
    };
    dir_.MakeDir("client");
    for (const auto& c : cases)
        dir_.WriteFile("client/" + c.name, "half a copy");
    WriteWholeFile(At("client/ovutil.dll"), "dll");
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(At("client/" + c.name)), c.stays) << c.why;
    EXPECT_EQ(dir_.ReadFile("client/ovutil.dll"), "dll");
}

} // namespace
} // namespace zz
