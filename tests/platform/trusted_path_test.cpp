// Links planted by another user in a folder the program writes to are not followed; links of
// the running user or of root are.
#include "../support/error_of.h"
#include "../support/planted_link.h"
#include "../support/temp_dir.h"
#include "platform/dir_listing.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace zz {
namespace {

namespace fs = std::filesystem;
using testing::ErrorOf;
using testing::PlantedLinkRefusal;
using testing::PlantLink;

// A practice folder "ovdata" with a file and a sub-directory, and "elsewhere", a directory
// whose files a planted link must not reach.
class PlantedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.MakeDir("ovdata/scripts");
        dir_.WriteFile("ovdata/scripts/own.tcl.enc", "own");
        dir_.MakeDir("elsewhere/sub");
        dir_.WriteFile("elsewhere/secret", "secret");
        dir_.WriteFile("elsewhere/sub/victim", "victim");
    }
    std::string At(std::string_view relative) const { return dir_ / relative; }
    testing::TempDir dir_;
};

// Every operation that writes, deletes, moves, lists or reads, through a link planted at the
// end of its path or on the way.
struct Operation {
    const char* what;
    const char* link;   // planted in ovdata, pointing into elsewhere
    const char* target; // relative to ovdata
    const char* path;   // the path the operation is given, relative to ovdata
    std::function<void(const std::string&)> run;
};

std::vector<Operation> Operations() {
    return {
        {"replacing a file at a link", "x.tcl.enc", "../elsewhere/secret", "x.tcl.enc",
         [](const std::string& path) { WriteWholeFile(path, "patched"); }},
        {"writing below a linked directory", "templates", "../elsewhere/sub", "templates/victim",
         [](const std::string& path) { WriteWholeFile(path, "patched"); }},
        {"reading a file at a link (the backup)", "1_a.txt", "../elsewhere/secret", "1_a.txt",
         [](const std::string& path) { (void)ReadWholeFile(path); }},
        {"deleting below a linked directory", "1_Old", "../elsewhere/sub", "1_Old/victim",
         [](const std::string& path) { (void)DeleteFile(path); }},
        {"creating a directory below a link", "backup", "../elsewhere/sub", "backup/new",
         [](const std::string& path) { (void)CreateDir(path); }},
        {"removing a directory below a link", "2_Old", "../elsewhere", "2_Old/sub",
         [](const std::string& path) { (void)RemoveDir(path); }},
        {"listing a linked directory for deletion", "1_Wards", "../elsewhere/sub", "1_Wards",
         [](const std::string& path) { (void)ListDirectory(path); }},
        {"renaming into a linked directory", "lib", "../elsewhere/sub", "lib/victim",
         [](const std::string& path) {
             const std::string own = ExtractFilePath(ExtractFileDir(path)) + "scripts/own.tcl.enc";
             (void)MoveFileReplacing(own, path);
         }},
        {"previewing a write", "y.tcl.enc", "../elsewhere/secret", "y.tcl.enc",
         [](const std::string& path) { CheckLinksOnPath(path); }},
    };
}

TEST_F(PlantedLinks, AnotherUsersLinkIsRefusedByEveryOperation) {
    SKIP_UNLESS_LINKS_CAN_BE_PLANTED();
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.what);
        const std::string link = At("ovdata/") + op.link;
        PlantLink(op.target, link);
        EXPECT_EQ(ErrorOf([&] { op.run(At("ovdata/") + op.path); }), PlantedLinkRefusal(link));
        fs::remove(link);
        EXPECT_EQ(dir_.ReadFile("elsewhere/secret"), "secret");
        EXPECT_EQ(dir_.ReadFile("elsewhere/sub/victim"), "victim");
        EXPECT_FALSE(fs::exists(At("elsewhere/sub/new")));
        EXPECT_TRUE(fs::exists(At("ovdata/scripts/own.tcl.enc")));
    }
    // Nothing was left behind either: no temporary file beside a target.
    EXPECT_EQ(std::distance(fs::directory_iterator(At("elsewhere")), {}), 2);
}

TEST_F(PlantedLinks, RootsAndOwnLinksAreFollowed) {
    SKIP_UNLESS_LINKS_CAN_BE_PLANTED();
    // Root's links (the running user's here) are the administrator's own.
    PlantLink("../elsewhere/secret", At("ovdata/x.tcl.enc"), 0);
    PlantLink("../elsewhere/sub", At("ovdata/templates"), 0);
    EXPECT_EQ(ReadWholeFile(At("ovdata/x.tcl.enc")), "secret");
    WriteWholeFile(At("ovdata/x.tcl.enc"), "patched");
    WriteWholeFile(At("ovdata/templates/new"), "new");
    EXPECT_TRUE(fs::is_symlink(At("ovdata/x.tcl.enc"))) << "the link stays a link";
    EXPECT_EQ(dir_.ReadFile("elsewhere/secret"), "patched");
    EXPECT_EQ(dir_.ReadFile("elsewhere/sub/new"), "new");
    EXPECT_EQ(ListDirectory(At("ovdata/templates")).size(), 2u);
}

TEST_F(PlantedLinks, ALinkDeletedOrRenamedIsTheLinkItself) {
    SKIP_UNLESS_LINKS_CAN_BE_PLANTED();
    // Deleting or moving a planted link touches the link, never what it points to.
    PlantLink("../elsewhere/secret", At("ovdata/old.txt"));
    PlantLink("../elsewhere/secret", At("ovdata/moved.txt"));
    EXPECT_TRUE(DeleteFile(At("ovdata/old.txt")));
    EXPECT_TRUE(MoveFileReplacing(At("ovdata/moved.txt"), At("ovdata/aside.txt")));
    EXPECT_TRUE(fs::is_symlink(At("ovdata/aside.txt")));
    EXPECT_EQ(dir_.ReadFile("elsewhere/secret"), "secret");
}

} // namespace
} // namespace zz
