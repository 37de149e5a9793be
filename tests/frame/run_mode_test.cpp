#include "frame/run_mode.h"

#include <gtest/gtest.h>

namespace zz {
namespace {

TEST(RunMode, ChosenFromSwitchesAndOwnPayload) {
    const struct {
        std::vector<std::string> arguments;
        bool ownPayload;
        RunMode mode;
        bool payloadAsked;
    } cases[] = {
        {{}, false, RunMode::Builder, true},
        {{}, true, RunMode::Installer, true},
        {{"-xml"}, false, RunMode::Installer, false},
        {{"-XML", "doc.xml"}, false, RunMode::Installer, false},
        {{"-extractxml", "a.exe", "-o", "b.xml"}, true, RunMode::Extractor, false},
        {{"-ExtractXML"}, false, RunMode::Extractor, false},
        {{"-xml", "-extractxml"}, true, RunMode::Extractor, false},
        {{"/extractxml", "a.exe"}, false, RunMode::Builder, true},
        {{"/extractxml", "a.exe"}, true, RunMode::Installer, true},
        {{"/xml", "doc.xml"}, false, RunMode::Builder, true},
        {{"project.ovp", "-test"}, false, RunMode::Builder, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        bool asked = false;
        const auto ownPayload = [&] {
            asked = true;
            return c.ownPayload;
        };
        EXPECT_EQ(ChooseRunMode(CommandLine(c.arguments), ownPayload), c.mode);
        EXPECT_EQ(asked, c.payloadAsked);
    }
}

} // namespace
} // namespace zz
