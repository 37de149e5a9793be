#include "../../support/error_of.h"
#include "../installation_fixture.h"
#include "installer/unattended/practice_choice.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

using testing::ErrorOf;

const std::vector<TNamedPractice> kThree = {
    {"(default)", {"/d/ovdata", "/d/labels"}},
    {"branch2", {"/d/ovdata/branch2", "/d/labels2"}},
    {"North", {"/d/ovdata/North", "/d/labelsN"}},
};

std::vector<std::string> DataDirs(const std::vector<TPractice>& rows) {
    std::vector<std::string> dirs;
    for (const TPractice& row : rows)
        dirs.push_back(row.DataDir);
    return dirs;
}

TEST(ChoosePractices, ChoosesNamedRowsInListOrder) {
    const struct {
        std::vector<std::string> practices;
        std::vector<TNamedPractice> list;
        std::vector<std::string> chosen;
    } cases[] = {
        {{"branch2"}, kThree, {"/d/ovdata/branch2"}},
        {{"(DEFAULT)"}, kThree, {"/d/ovdata"}},
        {{"north", "(default)"}, kThree, {"/d/ovdata", "/d/ovdata/North"}},
        {{"North", "north", "*"}, kThree, {"/d/ovdata", "/d/ovdata/branch2", "/d/ovdata/North"}},
        {{"*"}, kThree, {"/d/ovdata", "/d/ovdata/branch2", "/d/ovdata/North"}},
        // A single practice needs no switch, as in the wizard.
        {{}, {kThree[1]}, {"/d/ovdata/branch2"}},
        {{"branch2"}, {kThree[1]}, {"/d/ovdata/branch2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.practices.empty() ? "(none)" : c.practices.front());
        UnattendedOptions options;
        options.Practices = c.practices;
        const std::vector<TPractice> rows = ChoosePractices(options, c.list);
        EXPECT_EQ(DataDirs(rows), c.chosen);
        for (const TPractice& row : rows) {
            for (const TNamedPractice& listed : c.list) {
                if (listed.Row.DataDir == row.DataDir) {
                    EXPECT_EQ(row.TemplatesDir, listed.Row.TemplatesDir);
                }
            }
        }
    }
}

TEST(ChoosePractices, RefusesWhatCannotBeChosen) {
    const struct {
        std::vector<std::string> practices;
        std::vector<TNamedPractice> list;
        std::string message;
    } cases[] = {
        {{}, kThree, kNoPracticeChosen},
        {{}, {}, kNoPracticeChosen},
        {{"*"}, {}, kNoPracticeChosen},
        {{"branch2", "south"},
         kThree,
         "The practice \"south\" was not found. Practices found: \"(default)\", \"branch2\", "
         "\"North\"."},
        {{"south", "*"},
         kThree,
         "The practice \"south\" was not found. Practices found: \"(default)\", \"branch2\", "
         "\"North\"."},
        {{"(default)"},
         {kThree[2]},
         "The practice \"(default)\" was not found. Practices found: \"North\"."},
        {{"x"}, {}, "The practice \"x\" was not found. Practices found: none."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        UnattendedOptions options;
        options.Practices = c.practices;
        EXPECT_EQ(ErrorOf([&] { ChoosePractices(options, c.list); }), c.message);
    }
}

class NamedPractices : public installer_test::Installation {};

TEST_F(NamedPractices, ListsTheWizardsRowsWithTheirNames) {
    const std::vector<TPractice> rows = ListPractices();
    const std::vector<TNamedPractice> named = ListNamedPractices();
    ASSERT_EQ(named.size(), rows.size());
    ASSERT_EQ(named.size(), 2u);
    EXPECT_EQ(named[0].Name, "(default)");
    EXPECT_EQ(named[1].Name, "branch2");
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(named[i].Row.DataDir, rows[i].DataDir);
        EXPECT_EQ(named[i].Row.TemplatesDir, rows[i].TemplatesDir);
    }
    EXPECT_EQ(named[1].Row.DataDir, Path("ovdata/branch2"));
    EXPECT_EQ(named[1].Row.TemplatesDir, Path("labels2"));

    UnattendedOptions options;
    options.Practices = {"BRANCH2"};
    EXPECT_EQ(DataDirs(ChoosePractices(options, named)),
              std::vector<std::string>{Path("ovdata/branch2")});
}

} // namespace
} // namespace zz
