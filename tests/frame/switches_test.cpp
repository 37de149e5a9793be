#include "frame/switches.h"

#include "platform/error.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(Switches, PresenceTest) {
    const struct {
        std::vector<std::string> arguments;
        const char* name;
        std::string_view switchChars;
        bool present;
    } cases[] = {
        {{"-extractxml", "a.exe"}, "extractxml", kEntrySwitchChars, true},
        {{"-EXTRACTXML"}, "extractxml", kEntrySwitchChars, true},
        {{"-ExtractXml"}, "extractxml", kEntrySwitchChars, true},
        {{"/extractxml"}, "extractxml", kEntrySwitchChars, false},
        {{"/test"}, "test", kWindowSwitchChars, true},
        {{"-Test"}, "test", kWindowSwitchChars, true},
        {{"+test"}, "test", kWindowSwitchChars, false},
        {{"--test"}, "test", kWindowSwitchChars, false},
        {{"-testing"}, "test", kWindowSwitchChars, false},
        {{"test"}, "test", kWindowSwitchChars, false},
        {{"", "-"}, "", kEntrySwitchChars, true},
        {{}, "xml", kEntrySwitchChars, false},
        {{"a.ovp", "x", "-nosign"}, "nosign", kWindowSwitchChars, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" in ") + std::to_string(c.arguments.size()) +
                     " arguments, first " + (c.arguments.empty() ? "" : c.arguments[0]));
        EXPECT_EQ(CommandLine(c.arguments).HasSwitch(c.name, c.switchChars), c.present);
    }
}

TEST(Switches, ValueLookup) {
    const std::string longName(1000, 'a');
    const struct {
        std::vector<std::string> arguments;
        std::string name;
        std::string value;
    } cases[] = {
        {{"-extractxml", "patch.exe", "-o", "out.xml"}, "extractxml", "patch.exe"},
        {{"-extractxml", "patch.exe", "-o", "out.xml"}, "o", "out.xml"},
        {{"/o", "out.xml"}, "o", "out.xml"},
        {{"xo", "out.xml"}, "o", "out.xml"},
        {{"-O", "out.xml"}, "o", "out.xml"},
        {{"-XML", "doc.xml"}, "xml", "doc.xml"},
        {{"-o", "first", "-o", "second"}, "o", "first"},
        {{"patch.exe", "-extractxml"}, "extractxml", ""},
        {{"-o"}, "o", ""},
        {{"-oo", "x"}, "o", "<default>"},
        {{"o", "x"}, "o", "<default>"},
        {{"", "x"}, "o", "<default>"},
        {{}, "o", "<default>"},
        // The remainder is cut to 1000 characters before it is compared.
        {{"-" + longName + "bcd", "value"}, longName, "value"},
        {{"-" + longName, "value"}, longName, "value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20) + " from " + std::to_string(c.arguments.size()) +
                     " arguments");
        EXPECT_EQ(CommandLine(c.arguments).SwitchValue(c.name, "<default>"), c.value);
    }
    EXPECT_EQ(CommandLine({"-x"}).SwitchValue("o"), "");
}

TEST(Switches, FromMainSkipsTheProgramNameAndConvertsToWindows1252) {
    const char* argv[] = {"/usr/bin/zizoduz", "-extractxml",
                          "Gr\xC3\xBC\xC3\x9F"
                          "e.exe"};
    const CommandLine commandLine = CommandLine::FromMain(3, argv);
    ASSERT_EQ(commandLine.Arguments().size(), 2u);
    EXPECT_TRUE(commandLine.HasSwitch("extractxml"));
    EXPECT_EQ(commandLine.SwitchValue("extractxml"), "Gr\xFC\xDF"
                                                     "e.exe");
}

constexpr KnownSwitch kKnown[] = {
    {"silent", false}, {"dryrun", false}, {"log", true}, {"practice", true}, {"o", true},
};

TEST(Switches, ArgumentsMustBeKnownSwitchesOrTheirValues) {
    const struct {
        std::vector<std::string> arguments;
        const char* error; // "" when accepted
    } cases[] = {
        {{}, ""},
        {{"-silent", "/DRYRUN", "-log", "a.log", "-practice", "*"}, ""},
        {{"-practice", "-silent"}, ""}, // a value may look like a switch
        {{"-log"}, ""},                 // a missing value is the option reader's to report
        {{"--dryrun"}, "Unknown argument \"--dryrun\": did you mean -dryrun? Nothing was written."},
        {{"-dry-run"}, "Unknown argument \"-dry-run\": did you mean -dryrun? Nothing was written."},
        {{"-silent", "/dry_run"},
         "Unknown argument \"/dry_run\": did you mean -dryrun? Nothing was written."},
        {{"-silnet"}, "Unknown argument \"-silnet\": did you mean -silent? Nothing was written."},
        {{"-practise", "x"},
         "Unknown argument \"-practise\": did you mean -practice? Nothing was written."},
        {{"-LOGS", "a"}, "Unknown argument \"-LOGS\": did you mean -log? Nothing was written."},
        {{"xlog", "a"}, "Unknown argument \"xlog\": did you mean -log? Nothing was written."},
        {{"-log", "a", "b"},
         "Unknown argument \"b\": it is neither a switch nor the value of one. Nothing was "
         "written."},
        {{"-force"},
         "Unknown argument \"-force\": it is neither a switch nor the value of one. Nothing was "
         "written."},
        {{""},
         "Unknown argument \"\": it is neither a switch nor the value of one. Nothing was "
         "written."},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const std::string& argument : c.arguments)
            trace += argument + " ";
        SCOPED_TRACE(trace);
        std::string error;
        try {
            CheckArguments(CommandLine(c.arguments), kKnown);
        } catch (const Exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
    }
}

TEST(Switches, ArgumentsThatDidNotArriveWholeAreRefused) {
    const struct {
        const char* argument;
        ArgumentText text;
        const char* converted;
    } cases[] = {
        {"W\xC3\xA4rd", ArgumentText::Faithful, "W\xE4rd"},
        {"\xE2\x82\xAC", ArgumentText::Faithful, "\x80"},
        {"W\xE4rd", ArgumentText::NotUtf8, "W\xBFrd"},
        {"log-\xC3-\xA9.log", ArgumentText::NotUtf8, "log-\xBF-\xBF.log"},
        {"\xCE\xA9", ArgumentText::NotCp1252, "\xBF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const char* argv[] = {"zizoduz", "-log", c.argument};
        const CommandLine commandLine = CommandLine::FromMain(3, argv);
        EXPECT_EQ(commandLine.TextOf(0), ArgumentText::Faithful);
        EXPECT_EQ(commandLine.TextOf(1), c.text);
        EXPECT_EQ(commandLine.Arguments()[1], c.converted);
        std::string error;
        try {
            CheckArguments(commandLine, kKnown);
        } catch (const Exception& e) {
            error = e.what();
        }
        if (c.text == ArgumentText::NotUtf8)
            EXPECT_EQ(error, "Argument 2 (\"" + std::string(c.converted) +
                                 "\") is not valid UTF-8 text; nothing was written. Give names "
                                 "and values in UTF-8.");
        else if (c.text == ArgumentText::NotCp1252)
            EXPECT_NE(error.find("Argument 2 ("), std::string::npos) << error;
        else
            EXPECT_EQ(error, "");
    }
}

} // namespace
} // namespace zz
