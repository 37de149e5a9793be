// Chooses the role before any toolkit starts.
#include "builder/build_switches.h"
#include "builder/headless_build.h"
#include "builder/ui/builder_app.h"
#include "frame/extractor.h"
#include "frame/payload.h"
#include "frame/run_mode.h"
#include "frame/switches.h"
#include "frame/ui/startup_error_box.h"
#include "installer/patch_check.h"
#include "installer/practices.h"
#include "installer/shortcuts.h"
#include "installer/ui/installer_app.h"
#include "installer/unattended/console_log.h"
#include "installer/unattended/unattended_run.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>

int main(int argc, char** argv) {
    const zz::CommandLine commandLine = zz::CommandLine::FromMain(argc, argv);
    try {
        // The start-menu folders are worked out once, whatever role the program plays.
        zz::InitShortcutFolders();
        // The check only reads the patch it is given: no window, no installation needed.
        if (zz::IsCheckRun(commandLine))
            return zz::RunPatchCheck(commandLine);
        switch (zz::ChooseRunMode(commandLine, zz::HasOwnPayload)) {
        case zz::RunMode::Extractor:
            return zz::RunExtractor(commandLine, zz::ShowStartupErrorBox);
        case zz::RunMode::Installer:
            if (zz::IsUnattendedRun(commandLine)) {
                // A closed pipe on standard output must not kill the run half way; the log
                // file and the exit status still tell what happened.
                std::signal(SIGPIPE, SIG_IGN);
                return zz::RunUnattended(commandLine);
            }
            // The wizard opens only over an installation it can find; the first missing
            // directory is reported in the start-up error box (below) and no window opens.
            // Without a display the wizard refuses before anything is read.
            zz::CheckInstallation();
            return zz::RunInstallerWizard(commandLine, argc, argv);
        case zz::RunMode::Builder:
            // A build without a window, for scripts and CI: never waits for an answer.
            if (zz::IsHeadlessBuild(commandLine))
                return zz::RunHeadlessBuild(commandLine, std::cout, std::cerr);
            // Without a display the window cannot open: one line names the way that works.
            return zz::RunBuilderWindow(commandLine, argc, argv);
        }
    } catch (const std::exception& error) {
        // Without a window nobody could close the box: the error goes to standard error.
        if (zz::IsUnattendedRun(commandLine)) {
            std::fprintf(stderr, "%s\n", zz::ConsoleText(error.what()).c_str());
            return 1;
        }
        zz::ShowStartupErrorBox(error.what());
    }
    return 0;
}
