#include "../../support/error_of.h"
#include "installer/unattended/options.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

using testing::ErrorOf;

TEST(UnattendedOptions, ReadsEverySwitch) {
    const struct {
        std::vector<std::string> arguments;
        bool silent;
        std::string logFile;
        std::vector<std::string> practices;
        std::string promptFolder;
        ConflictPolicy conflict;
    } cases[] = {
        {{}, false, "", {}, "", ConflictPolicy::Skip},
        {{"-silent"}, true, "", {}, "", ConflictPolicy::Skip},
        {{"/SILENT"}, true, "", {}, "", ConflictPolicy::Skip},
        {{"+silent"}, false, "", {}, "", ConflictPolicy::Skip},
        {{"-silent", "-log", "/var/log/p.log"},
         true,
         "/var/log/p.log",
         {},
         "",
         ConflictPolicy::Skip},
        {{"-Log", "a.log", "/log", "b.log"}, false, "a.log", {}, "", ConflictPolicy::Skip},
        {{"-practice", "branch2"}, false, "", {"branch2"}, "", ConflictPolicy::Skip},
        {{"-practice", "b", "/PRACTICE", "(default)", "-practice", "*"},
         false,
         "",
         {"b", "(default)", "*"},
         "",
         ConflictPolicy::Skip},
        // A value is never taken for a switch of its own.
        {{"-practice", "-practice", "-silent"}, true, "", {"-practice"}, "", ConflictPolicy::Skip},
        {{"-promptfolder", "New labels"}, false, "", {}, "New labels", ConflictPolicy::Skip},
        {{"-conflict", "overwrite"}, false, "", {}, "", ConflictPolicy::Overwrite},
        {{"/conflict", "OverWrite"}, false, "", {}, "", ConflictPolicy::Overwrite},
        {{"-conflict", "skip"}, false, "", {}, "", ConflictPolicy::Skip},
        {{"-conflict", "SKIP", "-conflict", "overwrite"}, false, "", {}, "", ConflictPolicy::Skip},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& argument : c.arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace);
        const UnattendedOptions options = ParseUnattendedOptions(CommandLine(c.arguments));
        EXPECT_EQ(options.Silent, c.silent);
        EXPECT_EQ(options.LogFile, c.logFile);
        EXPECT_EQ(options.Practices, c.practices);
        EXPECT_EQ(options.PromptFolder, c.promptFolder);
        EXPECT_EQ(options.Conflict, c.conflict);
        EXPECT_FALSE(options.DryRun);
    }
    EXPECT_TRUE(ParseUnattendedOptions(CommandLine({"-silent", "/DryRun"})).DryRun);
}

TEST(UnattendedOptions, RefusesValuesItCannotUse) {
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"-silent", "-conflict", "ask"},
         "Unknown value \"ask\" for -conflict: use -conflict overwrite or -conflict skip."},
        {{"-conflict", "skip", "-conflict", "overwrit"},
         "Unknown value \"overwrit\" for -conflict: use -conflict overwrite or -conflict skip."},
        {{"-silent", "-conflict"}, "The switch -conflict needs a value: overwrite or skip."},
        {{"-silent", "-log"}, "The switch -log needs a file name."},
        {{"-log", ""}, "The switch -log needs a file name."},
        {{"-practice", "a", "-practice"},
         "The switch -practice needs a practice name, \"(default)\" or \"*\"."},
        {{"-promptfolder"}, "The switch -promptfolder needs a folder name."},
        {{"/DryRun"}, "The switch -dryrun works only with -silent; nothing was written."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ErrorOf([&] { ParseUnattendedOptions(CommandLine(c.arguments)); }), c.message);
    }
}

TEST(UnattendedOptions, SwitchValuesAgreesWithTheValueLookup) {
    const std::vector<std::vector<std::string>> commandLines = {
        {}, {"-o"}, {"xo", "out"}, {"-O", "first", "/o", "second"}, {"a", "-o", "", "-o", "b"},
    };
    for (const auto& arguments : commandLines) {
        const CommandLine commandLine(arguments);
        const std::vector<std::string> values = SwitchValues(commandLine, "o");
        SCOPED_TRACE(arguments.size());
        EXPECT_EQ(values.empty() ? std::string("<none>") : values.front(),
                  commandLine.SwitchValue("o", "<none>"));
    }
    EXPECT_EQ(SwitchValues(CommandLine({"-O", "first", "/o", "second", "-o"}), "o"),
              (std::vector<std::string>{"first", "second", ""}));
}

TEST(UnattendedOptions, PromptTemplateSkippedText) {
    EXPECT_EQ(PromptTemplateSkippedText("Caf\xE9 label"),
              "The template \"Caf\xE9 label\" asks where it goes and was skipped: give "
              "-promptfolder to place it.");
}

TEST(UnattendedOptions, ExitStatus) {
    const struct {
        bool started;
        int errors;
        int status;
    } cases[] = {
        {false, 0, kExitNotStarted},
        {false, 3, kExitNotStarted},
        {true, 0, kExitSuccess},
        {true, 1, kExitFinishedWithErrors},
        {true, 12, kExitFinishedWithErrors},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.started) + "/" + std::to_string(c.errors));
        EXPECT_EQ(UnattendedExitStatus(c.started, c.errors), c.status);
    }
    EXPECT_EQ(kExitSuccess, 0);
    EXPECT_EQ(kExitNotStarted, 1);
    EXPECT_EQ(kExitFinishedWithErrors, 2);
}

} // namespace
} // namespace zz
