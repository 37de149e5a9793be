#include "model/template_errors.h"
#include "model/template_folders.h"
#include "platform/error.h"
#include "platform/text.h"

#include "../support/error_of.h"
#include "template_disk_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace zz {
namespace {

using Names = std::vector<std::string>;

// A templates directory, a change of the model read from it, and the preview expected.
struct Scenario {
    const char* name;
    std::vector<const char*> disk;      // entries as TemplateDiskTest::Make takes them
    std::vector<const char*> madeLater; // entries made after reading: no folder owns them
    void (*change)(TOVTemplateFolders&);
    std::vector<const char*> expected; // "@" stands for the templates directory and "/"
};

const Scenario kScenarios[] = {
    {"NewFolder",
     {"1_A/1_a.txt=a"},
     {},
     [](TOVTemplateFolders& f) { f.AddFolder("New", false).AddTemplate("n", "N", false); },
     {"Would create directory @2_New", "Would add @2_New/1_n.txt"}},
    {"RenamedFolder",
     {"1_Forms/1_a.txt=A", "1_Forms/2_b.txt=B"},
     {},
     [](TOVTemplateFolders& f) { f.RenameFolder(f.Folder(1), "Labels"); },
     {"Would rename directory \"@1_Forms\" to \"@1_Labels\""}},
    {"FolderRenamedInLetterCaseOnly",
     {"1_forms/1_a.txt=A"},
     {},
     [](TOVTemplateFolders& f) { f.RenameFolder(f.Folder(1), "Forms"); },
     {"Would rename directory \"@1_forms\" to \"@1_Forms\""}},
    {"RenumberedFolderAndItsTemplates",
     {"3_Forms/1_a.txt=A", "3_Forms/3_b.txt=B", "3_Forms/4_c.txt=C", "1_a.txt=M"},
     {},
     [](TOVTemplateFolders&) {},
     {"Would rename directory \"@3_Forms\" to \"@1_Forms\"",
      "Would rename \"@1_Forms/3_b.txt\" to \"@1_Forms/2_b.txt\"",
      "Would rename \"@1_Forms/4_c.txt\" to \"@1_Forms/3_c.txt\""}},
    {"RenamedFolderWithItsTemplatesReordered",
     {"1_F/1_a.txt=A", "1_F/2_b.txt=B"},
     {},
     [](TOVTemplateFolders& f) {
         TOVTemplateFolder& folder = f.Folder(1);
         f.RenameFolder(folder, "G");
         folder.MoveTemplate(folder.Template(1), folder.Template(0), true);
     },
     {"Would rename directory \"@1_F\" to \"@1_G\"", "Would add @1_G/1_b.txt",
      "Would add @1_G/2_a.txt", "Would delete @1_G/1_a.txt", "Would delete @1_G/2_b.txt"}},
    {"TemplateMovedWithinItsFolder",
     {"1_F/1_a.txt=A", "1_F/2_b.txt=B"},
     {},
     [](TOVTemplateFolders& f) {
         TOVTemplateFolder& folder = f.Folder(1);
         folder.MoveTemplate(folder.Template(1), folder.Template(0), true);
     },
     {"Would rename \"@1_F/2_b.txt\" to \"@1_F/1_b.txt\"",
      "Would rename \"@1_F/1_a.txt\" to \"@1_F/2_a.txt\""}},
    {"TemplateMovedToAnotherFolder",
     {"1_A/1_a.txt=A", "1_A/2_b.txt=B", "2_B/1_c.txt=C"},
     {},
     [](TOVTemplateFolders& f) {
         f.MoveTemplateToFolder(f.Folder(1).Template(0), f.Folder(2), false, std::nullopt);
     },
     {"Would rename \"@1_A/2_b.txt\" to \"@1_A/1_b.txt\"", "Would delete @1_A/1_a.txt",
      "Would add @2_B/2_a.txt"}},
    {"RenamedTemplate",
     {"1_F/1_a.txt=A"},
     {},
     [](TOVTemplateFolders& f) { f.Folder(1).RenameTemplate(f.Folder(1).Template(0), "alpha"); },
     {"Would rename \"@1_F/1_a.txt\" to \"@1_F/1_alpha.txt\""}},
    {"TemplateRenamedInLetterCaseOnly",
     {"1_F/1_a.txt=A"},
     {},
     [](TOVTemplateFolders& f) { f.Folder(1).RenameTemplate(f.Folder(1).Template(0), "A"); },
     {}},
    {"ReplacedTextEqual",
     {"1_F/1_a.txt=A"},
     {},
     [](TOVTemplateFolders& f) { f.Folder(1).AddTemplate("a", "A", true); },
     {}},
    {"ReplacedTextDifferent",
     {"1_F/1_a.txt=A"},
     {},
     [](TOVTemplateFolders& f) { f.Folder(1).AddTemplate("a", "A2", true); },
     {"Would update @1_F/1_a.txt"}},
    {"NewTemplateOverADifferentFile",
     {"1_F/1_a.txt=A", "1_F/1_b.txt=unread"},
     {},
     [](TOVTemplateFolders& f) {
         f.Folder(1).DeleteTemplate(f.Folder(1).Template(0));
         f.Folder(1).AddTemplate("b", "B", false);
     },
     {"Would update @1_F/1_b.txt", "Would delete @1_F/1_a.txt"}},
    {"NewTemplateOverAnEqualFile",
     {"1_F/1_a.txt=A", "1_F/1_b.txt=unread"},
     {},
     [](TOVTemplateFolders& f) {
         f.Folder(1).DeleteTemplate(f.Folder(1).Template(0));
         f.Folder(1).AddTemplate("b", "unread", false);
     },
     {"Would delete @1_F/1_a.txt"}},
    {"NewTemplateOverAFileSpelledOtherwise",
     {"1_F/1_a.txt=A", "1_F/1_B.txt=unread"},
     {},
     [](TOVTemplateFolders& f) {
         f.Folder(1).DeleteTemplate(f.Folder(1).Template(0));
         f.Folder(1).AddTemplate("b", "B", false);
     },
     {"Would update @1_F/1_b.txt", "Would delete @1_F/1_a.txt"}},
    {"StaleFiles",
     {"1_F/1_a.txt=A", "1_F/2_b.txt=B", "1_F/0_x.txt=X", "1_F/10_y.txt=Y", "1_F/notes.txt=N"},
     {},
     [](TOVTemplateFolders& f) { f.Folder(1).DeleteTemplate(f.Folder(1).Template(0)); },
     {"Would rename \"@1_F/2_b.txt\" to \"@1_F/1_b.txt\"", "Would delete @1_F/0_x.txt",
      "Would delete @1_F/1_a.txt"}},
    {"StaleDirectories",
     {"1_Forms/1_a.txt", "2_Gone/1_g.txt", "__Keep/", "a_b/", "12_Big/", "Misc/", ".h_hidden/"},
     {},
     [](TOVTemplateFolders& f) { f.DeleteFolder(f.Folder(2)); },
     {"Would move to the recycle bin @2_Gone", "Would move to the recycle bin @__Keep",
      "Would move to the recycle bin @a_b"}},
    {"LeftoverDirectoryUnderANewName",
     {"1_A/1_a.txt=a", "2_Forms/1_f.txt=F"},
     {"1_Forms/old.txt=old"},
     [](TOVTemplateFolders& f) { f.DeleteFolder(f.Folder(1)); },
     {"Would move to the recycle bin @1_Forms",
      "Would rename directory \"@2_Forms\" to \"@1_Forms\"", "Would move to the recycle bin @1_A"}},
    {"LeftoverDirectorySpelledOtherwise",
     {"1_A/1_a.txt=a", "2_Forms/1_f.txt=F"},
     {"1_forms/old.txt=old"},
     [](TOVTemplateFolders& f) { f.DeleteFolder(f.Folder(1)); },
     {"Would move to the recycle bin @1_Forms",
      "Would rename directory \"@2_Forms\" to \"@1_Forms\"", "Would move to the recycle bin @1_A"}},
    {"FoldersOfOneNameExchangeDirectories",
     {"1_X/1_a.txt=first", "2_x/1_a.txt=second"},
     {},
     [](TOVTemplateFolders& f) { f.MoveFolder(f.Folder(2), f.Folder(1), true); },
     {"Would rename directory \"@2_x\" to \"@1_x\"",
      "Would rename directory \"@1_X\" to \"@2_X\""}},
    {"TemplatesOfOneNameExchangeFiles",
     {"1_a.txt=first", "2_A.txt=second"},
     {},
     [](TOVTemplateFolders& f) {
         TOVTemplateFolder& main = f.Folder(0);
         main.MoveTemplate(main.Template(1), main.Template(0), true);
     },
     {"Would rename \"@2_A.txt\" to \"@1_A.txt\"", "Would rename \"@1_a.txt\" to \"@2_a.txt\""}},
    {"DesiredPositionMovesFolders",
     {"1_A/1_a.txt=a", "2_B/1_b.txt=b", "3_C/", "4_D/"},
     {},
     [](TOVTemplateFolders& f) {
         TOVTemplateFolder& added = f.AddFolder("New", false);
         added.AddTemplate("n", "N", false);
         added.DesiredPosition = "2";
     },
     {"Would create directory @2_New", "Would add @2_New/1_n.txt",
      "Would rename directory \"@2_B\" to \"@3_B\"", "Would rename directory \"@3_C\" to \"@4_C\"",
      "Would rename directory \"@4_D\" to \"@5_D\""}},
    {"DeleteAllBeforeUpdate",
     {"1_a.txt=a", "2_b.txt=b", "x.txt=x", "1_A/1_a.txt=A", "2_B/1_b.txt=B", "Misc/"},
     {},
     [](TOVTemplateFolders& f) {
         f.DeleteAll();
         f.Folder(0).AddTemplate("b", "b", false);
         f.AddFolder("B", false).AddTemplate("b", "B", false);
     },
     {"Would add @1_b.txt", "Would delete @1_a.txt", "Would delete @2_b.txt",
      "Would create directory @1_B", "Would add @1_B/1_b.txt", "Would move to the recycle bin @1_A",
      "Would move to the recycle bin @2_B"}},
    {"MainFolderTemplates",
     {"1_a.txt=A", "3_b.txt=B"},
     {},
     [](TOVTemplateFolders& f) { f.Folder(0).AddTemplate("c", "C", false); },
     {"Would rename \"@3_b.txt\" to \"@2_b.txt\"", "Would add @3_c.txt"}},
    {"UnchangedModel",
     {"1_a.txt=A", "1_Forms/1_f.txt=F", "Misc/", "12_Big/"},
     {},
     [](TOVTemplateFolders&) {},
     {}},
};

// The entries below a templates directory by relative path; directories carry no text.
using DiskState = std::map<std::string, std::optional<std::string>>;

DiskState FromTree(const Names& tree) {
    DiskState state;
    for (const std::string& entry : tree) {
        if (entry.back() == '/') {
            state[entry.substr(0, entry.size() - 1)] = std::nullopt;
            continue;
        }
        const size_t equals = entry.find('=');
        state[entry.substr(0, equals)] = entry.substr(equals + 1);
    }
    return state;
}

Names ToTree(const DiskState& state) {
    Names tree;
    for (const auto& [path, text] : state)
        tree.push_back(text ? path + "=" + *text : path + "/");
    std::sort(tree.begin(), tree.end());
    return tree;
}

// The text after prefix when line begins with it.
std::optional<std::string> After(const std::string& line, std::string_view prefix) {
    if (!line.starts_with(prefix))
        return std::nullopt;
    return line.substr(prefix.size());
}

// The two paths of a rename line "...\"from\" to \"to\"" after prefix.
std::optional<std::pair<std::string, std::string>> Renamed(const std::string& line,
                                                           std::string_view prefix) {
    const auto rest = After(line, prefix);
    const size_t separator = rest ? rest->find("\" to \"") : std::string::npos;
    if (!rest || rest->size() < 2 || rest->front() != '"' || rest->back() != '"' ||
        separator == std::string::npos)
        return std::nullopt;
    return std::pair(rest->substr(1, separator - 1),
                     rest->substr(separator + 6, rest->size() - separator - 7));
}

// Carries out preview lines on a recorded disk, finding names as the file layer does (the
// exact spelling, else the first match ignoring case). A rename names its entry where it
// stood before the update: an entry in the way of a rename that a later line renames was
// moved aside and is still found there; any other entry in the way is replaced.
class Replay {
public:
    Replay(DiskState state, std::string root, const Names& lines)
        : state_(std::move(state)), root_(std::move(root)) {
        for (const std::string& line : lines)
            if (auto paths = RenamePaths(line))
                pendingSources_.insert(Relative(paths->first));
    }

    void Apply(const std::string& line, const std::map<std::string, std::string>& texts) {
        if (auto path = After(line, "Would create directory ")) {
            EXPECT_FALSE(Find(Relative(*path))) << line;
            state_[Relative(*path)] = std::nullopt;
        } else if (auto paths = RenamePaths(line)) {
            Move(Relative(paths->first), Relative(paths->second));
        } else if (auto path = After(line, "Would move to the recycle bin ")) {
            const auto found = Find(Relative(*path));
            EXPECT_TRUE(found && !state_.at(*found)) << line;
            if (found)
                (void)Take(state_, *found);
        } else if (auto path = After(line, "Would delete ")) {
            const auto found = Find(Relative(*path));
            EXPECT_TRUE(found && state_.at(*found)) << line;
            if (found)
                state_.erase(*found);
        } else if (auto added = After(line, "Would add ")) {
            Write(*added, line, texts);
        } else if (auto updated = After(line, "Would update ")) {
            Write(*updated, line, texts);
        } else {
            ADD_FAILURE() << "unknown line: " << line;
        }
    }
    const DiskState& State() const { return state_; }

private:
    static std::optional<std::pair<std::string, std::string>> RenamePaths(const std::string& line) {
        if (auto paths = Renamed(line, "Would rename directory "))
            return paths;
        return Renamed(line, "Would rename ");
    }
    std::string Relative(const std::string& path) const {
        EXPECT_TRUE(path.starts_with(root_)) << path;
        return path.substr(root_.size());
    }
    std::optional<std::string> Find(const std::string& path) const {
        if (state_.count(path))
            return path;
        for (const auto& [key, text] : state_)
            if (SameText(key, path))
                return key;
        return std::nullopt;
    }
    static DiskState Take(DiskState& from, const std::string& path) {
        DiskState taken;
        for (auto at = from.begin(); at != from.end();) {
            if (at->first == path || at->first.starts_with(path + "/")) {
                taken.insert(*at);
                at = from.erase(at);
            } else {
                ++at;
            }
        }
        return taken;
    }
    void Move(const std::string& from, std::string to) {
        pendingSources_.erase(pendingSources_.find(from));
        std::string source = from;
        DiskState moving;
        if (const auto aside = aside_.find(from); aside != aside_.end()) {
            moving = std::move(aside->second);
            aside_.erase(aside);
        } else {
            source = Find(from).value_or(from);
            moving = Take(state_, source);
        }
        EXPECT_FALSE(moving.empty()) << "nothing at " << from;
        if (const auto occupant = Find(to)) {
            DiskState inTheWay = Take(state_, *occupant);
            if (pendingSources_.count(*occupant))
                aside_[*occupant] = std::move(inTheWay);
            else
                to = *occupant;
        }
        for (auto& [path, text] : moving)
            state_[to + path.substr(source.size())] = std::move(text);
    }
    void Write(const std::string& path, const std::string& line,
               const std::map<std::string, std::string>& texts) {
        const auto text = texts.find(path);
        if (text == texts.end()) {
            ADD_FAILURE() << "no template is written to " << line;
            return;
        }
        const auto found = Find(Relative(path));
        EXPECT_EQ(found.has_value(), line.starts_with("Would update ")) << line;
        state_[found.value_or(Relative(path))] = text->second;
    }

    DiskState state_;
    std::string root_;
    std::multiset<std::string> pendingSources_;
    std::map<std::string, DiskState> aside_;
};

// The update's own log reduced to what the preview must also say: directories made or
// renamed to, files written or renamed to.
Names Reduced(const Names& lines, bool preview) {
    Names reduced;
    for (const std::string& line : lines) {
        const auto renamedTo = [&line](std::string_view prefix) {
            auto paths = Renamed(line, prefix);
            return paths ? std::optional(paths->second) : std::nullopt;
        };
        if (auto path = After(line, preview ? "Would create directory " : "Created directory "))
            reduced.push_back("made " + *path);
        else if (auto to = renamedTo(preview ? "Would rename directory " : "Rename directory "))
            reduced.push_back("directory to " + *to);
        else if (auto to = renamedTo(preview ? "Would rename " : "Renamed "))
            reduced.push_back("file to " + *to);
        else if (auto path = After(line, preview ? "Would add " : "Added/Moved "))
            reduced.push_back("written " + *path);
        else if (auto path = After(line, preview ? "Would update " : "Updated "))
            reduced.push_back("written " + *path);
    }
    return reduced;
}

Names SplitLog(const std::string& log) {
    Names lines;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find("\r\n", at);
        if (end == std::string::npos)
            end = log.size();
        lines.push_back(log.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

class TemplateUpdatePreview : public testing::TemplateDiskTest,
                              public ::testing::WithParamInterface<Scenario> {
protected:
    void MakeAll(const std::vector<const char*>& entries) const {
        for (const char* entry : entries)
            Make({entry});
    }
};

TEST_P(TemplateUpdatePreview, SaysWhatTheUpdateThenDoes) {
    const Scenario& scenario = GetParam();
    MakeAll(scenario.disk);
    auto folders = Load();
    MakeAll(scenario.madeLater);
    scenario.change(*folders);
    const std::string root = templates + "/";
    Names expected;
    for (std::string line : scenario.expected) {
        for (size_t at; (at = line.find('@')) != std::string::npos;)
            line.replace(at, 1, root);
        expected.push_back(line);
    }

    const Names before = Tree();
    const Names lines = folders->PreviewUpdateOnDisk();
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(Tree(), before);
    EXPECT_TRUE(trashed.empty());
    EXPECT_EQ(folders->GetLog(), "");

    // The texts the update writes, by target path (read before the disk changes).
    std::map<std::string, std::string> texts;
    for (const auto& folder : folders->Folders())
        for (const auto& item : folder->Templates())
            texts[item->GetTargetPath()] = item->GetData();

    folders->UpdateOnDisk();

    Replay replay(FromTree(before), root, lines);
    Names recycled;
    for (const std::string& line : lines) {
        replay.Apply(line, texts);
        if (auto path = After(line, "Would move to the recycle bin "))
            recycled.push_back(std::filesystem::path(*path).filename().string());
    }
    EXPECT_EQ(ToTree(replay.State()), Tree());
    ASSERT_EQ(trashed.size(), recycled.size());
    for (size_t i = 0; i < trashed.size(); ++i)
        EXPECT_TRUE(SameText(trashed[i], recycled[i])) << trashed[i] << " " << recycled[i];
    EXPECT_EQ(Reduced(lines, true), Reduced(SplitLog(folders->GetLog()), false));
    // Every template's file holds its text (a name that differs only in letter case is
    // left as it is).
    const DiskState after = FromTree(Tree());
    for (const auto& [path, text] : texts) {
        const auto file = std::find_if(after.begin(), after.end(), [&](const auto& entry) {
            return SameText(entry.first, path.substr(root.size()));
        });
        ASSERT_NE(file, after.end()) << path;
        EXPECT_EQ(file->second, text) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, TemplateUpdatePreview, ::testing::ValuesIn(kScenarios),
                         [](const auto& info) { return std::string(info.param.name); });

// A model the update cannot write: the preview raises what the update raises.
struct Refusal {
    const char* name;
    std::vector<const char*> disk;
    void (*change)(TOVTemplateFolders&, const std::string& templates);
    const char* message; // "@" stands for the templates directory and "/"
};

const Refusal kRefusals[] = {
    {"NoTemplatesDirectory",
     {},
     [](TOVTemplateFolders& f, const std::string&) {
         f.LoadFromDir("");
         f.Folder(0).AddTemplate("a", "A", false);
     },
     "The template folders have no templates directory to be written to."},
    {"FolderNameLeavingTheDirectory",
     {"1_A/1_a.txt=A"},
     [](TOVTemplateFolders& f, const std::string&) { f.Folder(1).Name = "x/y"; },
     "The folder name \"x/y\" cannot contain \"\\\" or \"/\"."},
    {"TemplateNameLeavingTheDirectory",
     {"1_A/1_a.txt=A"},
     [](TOVTemplateFolders& f, const std::string&) { f.Folder(1).Template(0).Name = "../b"; },
     "The template name \"../b\" cannot contain \"\\\" or \"/\"."},
    {"DesiredPositionZero",
     {"1_A/"},
     [](TOVTemplateFolders& f, const std::string&) { f.Folder(1).DesiredPosition = "0"; },
     "You cannot insert a folder before the main folder."},
    {"FileWhereTheDirectoryGoes",
     {"1_New=a file in the way"},
     [](TOVTemplateFolders& f, const std::string&) { f.AddFolder("New", false); },
     "Unable to create the template folder @1_New"},
    {"FolderDirectoryGoneSinceReading",
     {"2_F/1_a.txt=A"},
     [](TOVTemplateFolders&, const std::string& templates) {
         // The folder reads as "2_F" and is to become "1_F".
         std::filesystem::remove_all(templates + "/2_F");
     },
     "Unable to rename template folder from \"@2_F\" to \"@1_F\". Error : No such file or "
     "directory"},
};

class TemplateUpdatePreviewRefusal : public testing::TemplateDiskTest,
                                     public ::testing::WithParamInterface<Refusal> {};

TEST_P(TemplateUpdatePreviewRefusal, RaisesWhatTheUpdateRaises) {
    const Refusal& refusal = GetParam();
    std::string message = refusal.message;
    for (size_t at; (at = message.find('@')) != std::string::npos;)
        message.replace(at, 1, templates + "/");

    const auto outcome = [&](bool preview) {
        for (const char* entry : refusal.disk)
            Make({entry});
        auto folders = Load();
        refusal.change(*folders, templates);
        const Names before = Tree();
        try {
            if (preview)
                (void)folders->PreviewUpdateOnDisk();
            else
                folders->UpdateOnDisk();
        } catch (const Exception& error) {
            if (preview) {
                EXPECT_EQ(Tree(), before);
            }
            return std::string(typeid(error).name()) + ": " + error.what();
        }
        return std::string("(no error)");
    };
    const std::string previewed = outcome(true);
    EXPECT_NE(previewed.find(message), std::string::npos) << previewed;
    EXPECT_EQ(previewed, outcome(false));
}

INSTANTIATE_TEST_SUITE_P(Refusals, TemplateUpdatePreviewRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

class TemplateUpdatePreviewState : public testing::TemplateDiskTest {};

// The statuses of the last update stay for its log; a preview did nothing to report.
TEST_F(TemplateUpdatePreviewState, KeepsTheStatusesOfTheLastUpdate) {
    Make({"1_F/1_a.txt=A"});
    auto folders = Load();
    folders->Folder(1).AddTemplate("b", "B", false);
    folders->UpdateOnDisk();
    const std::string log = folders->GetLog();
    ASSERT_EQ(log, "Added/Moved " + templates + "/1_F/2_b.txt");
    folders->Folder(1).AddTemplate("c", "C", false);
    folders->RenameFolder(folders->Folder(1), "G");
    EXPECT_EQ(folders->PreviewUpdateOnDisk(), (Names{"Would rename directory \"" + templates +
                                                         "/1_F\" to \"" + templates + "/1_G\"",
                                                     "Would add " + templates + "/1_G/3_c.txt"}));
    EXPECT_EQ(folders->GetLog(), log);
}

// The preview puts folders where their desired positions say, as the update would.
TEST_F(TemplateUpdatePreviewState, AppliesDesiredPositionsAndNumbers) {
    Make({"1_A/", "2_B/"});
    auto folders = Load();
    TOVTemplateFolder& b = folders->Folder(2);
    b.DesiredPosition = "1";
    (void)folders->PreviewUpdateOnDisk();
    EXPECT_EQ(&folders->Folder(1), &b);
    EXPECT_EQ(b.Position, 1);
    EXPECT_EQ(b.DesiredPosition, "");
    EXPECT_EQ(folders->Folder(2).Position, 2);
}

} // namespace
} // namespace zz
