#!/usr/bin/env bash
# Installs the build tree into a temporary prefix with `cmake --install` (no rebuild) and
# checks what an administrator gets: exactly the program, its manual page, the menu entry, the
# icon and the README, and a program that runs from there: it extracts the document of a
# patch executable made here from the installed program, and installs the bundled example
# into an example installation without a window.
#
# usage: installed_program.sh CMAKE BUILD_DIR SOURCE_DIR
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 CMAKE BUILD_DIR SOURCE_DIR" >&2
    exit 2
fi
cmake=$1
build_dir=$(realpath "$2")
source_dir=$(realpath "$3")

source "$(dirname "$0")/../support/checks.sh"
start_checks installed
prefix=$work/prefix
program=$prefix/bin/zizoduz

if ! "$cmake" --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    echo "FAIL - cmake --install" >&2
    exit 1
fi

# Exactly these files, with these modes: no tests, benches, libraries or headers.
(cd "$prefix" && find . ! -type d -printf '%m %p\n' | LC_ALL=C sort) >"$work/files"
LC_ALL=C sort >"$work/expected" <<'FILES'
755 ./bin/zizoduz
644 ./share/applications/zizoduz.desktop
644 ./share/doc/zizoduz/README.md
644 ./share/icons/hicolor/scalable/apps/zizoduz.svg
644 ./share/man/man1/zizoduz.1.gz
FILES
if diff -u "$work/expected" "$work/files" >"$work/diff"; then
    pass "prefix holds exactly the expected files"
else
    fail "prefix holds exactly the expected files"
    cat "$work/diff" >&2
fi

if gzip -dc "$prefix/share/man/man1/zizoduz.1.gz" | cmp -s - "$source_dir/docs/zizoduz.1"; then
    pass "installed manual page is the project's"
else
    fail "installed manual page is the project's"
fi

# The installed program must not look for anything in the build tree.
if readelf --dynamic "$program" | grep -E 'R(UN)?PATH' | grep -qF "$build_dir"; then
    fail "program has no search path into the build tree"
else
    pass "program has no search path into the build tree"
fi

# Runs the installed program with no display from DIR; output to DIR/out and DIR/err; returns
# its exit status.
run_program() { # DIR ARGS...
    local dir=$1
    shift
    (
        unset DISPLAY WAYLAND_DISPLAY
        cd "$dir"
        exec "$program" "$@"
    ) >"$dir/out" 2>"$dir/err"
}

# A patch executable made from the installed program: its copy with a document in .rsrc.
mkdir "$work/extract"
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<orvento showreadme="TRUE" updateovdata="FALSE" updatescripts="FALSE"' \
    '    updatetemplates="FALSE" updateclient="FALSE" updateshortcuts="FALSE">' \
    '<readme><![CDATA[Made by the package test.]]></readme>' \
    '</orvento>' >"$work/extract/patch.xml"
python3 "$source_dir/scripts/make_rsrc.py" "$work/extract/patch.xml" "$work/extract/patch.rsrc"
objcopy --add-section .rsrc="$work/extract/patch.rsrc" --set-section-flags .rsrc=readonly \
    "$program" "$work/extract/patch"

status=0
run_program "$work/extract" -extractxml patch -o out.xml || status=$?
sed 's/$/\r/' "$work/extract/patch.xml" >"$work/extract/expected.xml"
if [ "$status" -eq 0 ] && cmp -s "$work/extract/expected.xml" "$work/extract/out.xml"; then
    pass "installed program extracts the document of a patch executable"
else
    fail "installed program extracts the document of a patch executable (exit $status)"
    cat "$work/extract/err" >&2
fi

status=0
run_program "$work/extract" -extractxml missing -o never.xml || status=$?
if [ "$status" -eq 1 ] && grep -qxF '"missing" does not exist' "$work/extract/err" &&
    [ ! -e "$work/extract/never.xml" ]; then
    pass "installed program reports a missing patch executable"
else
    fail "installed program reports a missing patch executable (exit $status)"
    cat "$work/extract/err" >&2
fi

# The bundled example installed without a window by the installed program.
"$source_dir/scripts/make_example_install.sh" "$work/ov" >/dev/null
status=0
(
    # shellcheck source=/dev/null
    . "$work/ov/env.sh"
    run_program "$work/ov" -xml "$source_dir/examples/patch.xml" -silent -practice '*' \
        -promptfolder Wards
) || status=$?
if [ "$status" -eq 0 ] && tail -n 1 "$work/ov/out" | grep -q 'finished'; then
    pass "installed program installs the bundled example unattended"
else
    fail "installed program installs the bundled example unattended (exit $status)"
    tail -n 5 "$work/ov/out" "$work/ov/err" >&2
fi

finish_checks
