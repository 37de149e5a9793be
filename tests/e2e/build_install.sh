#!/usr/bin/env bash
# End-to-end test of the headless build: builds the bundled example project (moved to another
# directory first, so that its relative paths are put to the test) into a patch executable,
# extracts the document back out of it, and installs it without a window into both practices
# of the example installation. Then the refusals: unknown arguments, a project with nothing
# to do, the delete-all question without -yes, and a project whose file is gone, each with
# exit status 1 and no patch written.
#
# usage: build_install.sh ZIZODUZ SOURCE_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 ZIZODUZ SOURCE_DIR" >&2
    exit 2
fi
exe=$(realpath "$1")
source_dir=$(realpath "$2")

source "$(dirname "$0")/../support/checks.sh"
start_checks e2e-build

# The builds run with their settings in the work directory and no display.
export ZIZODUZ_REGISTRY_DIR=$work/registry HOME=$work/home
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$ZIZODUZ_REGISTRY_DIR" "$HOME"

# build NAME ARGS...: runs the headless build; output in NAME.out and NAME.err, status in
# NAME.status.
build() {
    local name=$1
    shift
    local status=0
    "$exe" "$@" >"$work/$name.out" 2>"$work/$name.err" || status=$?
    echo "$status" >"$work/$name.status"
}
status_is() { [ "$(cat "$work/$1.status")" = "$2" ]; }

cp -r "$source_dir/examples/project" "$work/project"
project=$work/project/labels_update.ovp
patch=$work/patch

build ok -build "$project" -o "$patch" -nosign
check "the example project builds (exit 0)" status_is ok 0
check "nothing goes to standard error" test ! -s "$work/ok.err"
check "standard output ends with the outcome" \
    test "$(tail -n 1 "$work/ok.out")" = "The file has been built successfully."
check "the summary names the script" grep -Fqx 'Install script "labelcheck" if it already exists' \
    "$work/ok.out"
check "the patch is executable" test -x "$patch"

"$patch" -extractxml "$patch" -o "$work/extracted.xml"
check "the extracted document is examples/patch.xml, line for line" \
    cmp -s <(cat "$source_dir/examples/patch.xml" && printf '\r\n') "$work/extracted.xml"

"$source_dir/scripts/make_example_install.sh" "$work/install" >/dev/null
status=0
(
    # shellcheck source=/dev/null
    . "$work/install/env.sh"
    cd "$work/install"
    exec "$patch" -silent -practice '*' -promptfolder Wards
) >"$work/install.out" 2>"$work/install.err" || status=$?
check "the built patch installs without a window (exit 0)" test "$status" = 0
check "the log ends without errors" grep -Fqx "ZIZoduz finished" "$work/install.out"
check "the client file is installed" \
    cmp -s "$work/project/client/ovutil.dll" "$work/install/Program Files/Orvento/ovutil.dll"
check "the script is installed in both practices" \
    test -f "$work/install/ovdata/scripts/labelcheck.tcl.enc" -a \
    -f "$work/install/ovdata/branch2/scripts/labelcheck.tcl.enc"
check "the library file is installed" \
    cmp -s "$work/project/lib/util/strings.tcl" "$work/install/ovdata/scripts/lib/util/strings.tcl"

# Refusals: exit 1, and the old patch stays as it was.
cp "$patch" "$work/patch.before"
build unknown -build "$project" -o "$patch" -nosign -silent
check "an unknown argument is refused (exit 1)" status_is unknown 1
check "the refusal names the argument" grep -Fq '"-silent"' "$work/unknown.err"

printf '<?xml version="1.0"?>\r\n<zizoduz ShowReadMe="TRUE"></zizoduz>\r\n' >"$work/readme.ovp"
build nothing -build "$work/readme.ovp" -o "$patch" -nosign
check "a readme alone is nothing to do (exit 1)" status_is nothing 1
check "the message says so" grep -Fqx "Unable to build executable : Nothing to do!" \
    "$work/nothing.err"

sed 's|<deletealltemplates>FALSE|<deletealltemplates>TRUE|' "$project" >"$work/project/all.ovp"
build question -build "$work/project/all.ovp" -o "$patch" -nosign
check "the delete-all question stops the build without -yes (exit 1)" status_is question 1
build answered -build "$work/project/all.ovp" -o "$work/all" -nosign -yes
check "-yes answers it (exit 0)" status_is answered 0

rm "$work/project/client/ovutil.dll"
build missing -build "$project" -o "$patch" -nosign
check "a project whose client file is gone is refused (exit 1)" status_is missing 1
check "the refusal names the file" grep -Fq "client/ovutil.dll" "$work/missing.err"
check "the refused builds left the patch as it was" cmp -s "$work/patch.before" "$patch"
check "no temporary file is left beside the patch" \
    test -z "$(find "$work" -maxdepth 1 -name '.zizoduz-*')"

finish_checks
