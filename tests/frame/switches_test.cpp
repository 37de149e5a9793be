#include "frame/switches.h"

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

} // namespace
} // namespace zz
