#!/usr/bin/env bash
# Takes the pictures of the installer's windows shown in the README: the wizard runs on the
# bundled example (a fresh example installation in a temporary directory) under a private
# X display, and each page, the tree during a drag, the editor and the unpacking window are
# saved as PNG files into docs/screenshots/; so is every page of the builder window with the
# bundled project loaded (builder_*.png).
#
# Usage: scripts/screenshots.sh [BUILD_DIR]     (default: build; built here when needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

scripts/install-deps.sh
if [ ! -x "$build/zizoduz_gui_tests" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target zizoduz_gui_tests

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
scripts/make_example_install.sh "$work/install" >/dev/null
mkdir -p docs/screenshots
(
    # shellcheck disable=SC1091
    . "$work/install/env.sh"
    # The toolkit finds its icons and themes after the example's menu folder.
    export XDG_DATA_DIRS="$XDG_DATA_DIRS:/usr/local/share:/usr/share"
    export ZIZODUZ_SCREENSHOTS="$PWD/docs/screenshots"
    export ZIZODUZ_SCREENSHOT_PATCH="$PWD/examples/patch.xml"
    NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$build/zizoduz_gui_tests" --gtest_filter='Screenshots.*:BuilderScreenshots.*'
)
ls -l docs/screenshots
