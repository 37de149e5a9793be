#!/usr/bin/env bash
# The main job on the bundled example, as an administrator would run it from a script on a
# machine without a display:
#   1. builds a patch executable from the bundled project examples/project/labels_update.ovp
#      (`zizoduz -build`) and extracts its document back out of it (`-extractxml`);
#   2. lays out an example Orvento installation with two practices in a temporary directory
#      (scripts/make_example_install.sh), previews the install of the patch with `-dryrun`,
#      installs it into both practices with `patch -silent`, and shows what changed;
#   3. installs the same patch into one practice of a fresh installation.
# Nothing outside the temporary directory is touched: the registry store, the start menu
# folders and HOME of every run lie inside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

heading() { printf '\n==== %s\n\n' "$*"; }
step() { printf '\n-- %s\n' "$*"; }

# Lays out a fresh example installation in $work/NAME and keeps a copy of it as it was in
# $work/NAME.before, so that the changes can be shown afterwards.
new_installation() {
    scripts/make_example_install.sh "$work/$1" >/dev/null
    cp -a "$work/$1" "$work/$1.before"
}

# Runs a command in the environment of an installation (its env.sh), with no display, in the
# installation's directory; returns the command's exit status.
run_in() { # NAME COMMAND...
    local dir=$work/$1
    shift
    (
        # shellcheck source=/dev/null
        . "$dir/env.sh"
        unset DISPLAY WAYLAND_DISPLAY
        cd "$dir"
        exec "$@"
    )
}

# The files under a directory, relative and sorted.
files_under() {
    (cd "$1" && find . -type f ! -name env.sh | sed 's|^\./||' | LC_ALL=C sort)
}

# What a run did to an installation: every file added, changed or removed.
show_changes() { # NAME
    local before=$work/$1.before after=$work/$1 path
    while IFS= read -r path; do
        if [ ! -e "$before/$path" ]; then
            echo "  added    $path"
        elif [ ! -e "$after/$path" ]; then
            echo "  removed  $path"
        elif ! cmp -s "$before/$path" "$after/$path"; then
            echo "  changed  $path"
        fi
    done < <({ files_under "$before" && files_under "$after"; } | LC_ALL=C sort -u)
}

# A text file of an installation before and after the run, as a unified diff without the
# CR of its CR LF line ends.
show_diff() { # NAME PATH
    diff -u --label "$2 (before)" --label "$2 (after)" \
        <(tr -d '\r' <"$work/$1.before/$2") <(tr -d '\r' <"$work/$1/$2") || true
}

# The exit status with its meaning for whoever reads the output.
show_status() {
    case $1 in
    0) echo "exit status 0: the run finished without errors" ;;
    2) echo "exit status 2: the run finished with errors (see the last log line)" ;;
    *) echo "exit status $1: the run could not start and wrote nothing" ;;
    esac
}

build() {
    heading "Build"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZIZODUZ_GUI=ON >/dev/null
    cmake --build build
    exe=$PWD/build/zizoduz
}

build_patch() {
    heading "Part 1: build a patch executable from the bundled project"
    echo "The project examples/project/labels_update.ovp and the files it names (paths in it"
    echo "are relative to it):"
    files_under examples/project | sed 's/^/  /'

    step "zizoduz -build examples/project/labels_update.ovp -o patch -nosign"
    echo "(standard output: the summary of the patch, then the outcome)"
    echo
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY ZIZODUZ_REGISTRY_DIR="$work/registry" HOME="$work" \
        "$exe" -build examples/project/labels_update.ovp -o "$work/patch" -nosign || status=$?
    echo
    echo "exit status $status"
    [ "$status" -eq 0 ] || exit 1
    echo "patch executable: $work/patch, carrying the compressed document in its section:"
    readelf --section-headers --wide "$work/patch" | grep -F .rsrc

    step "patch -extractxml patch -o extracted.xml"
    env -u DISPLAY -u WAYLAND_DISPLAY "$work/patch" -extractxml "$work/patch" \
        -o "$work/extracted.xml"
    # The extractor ends every line, the last one too, with CR LF.
    { cat examples/patch.xml && printf '\r\n'; } | cmp - "$work/extracted.xml"
    echo "extracted.xml equals examples/patch.xml (the document of the project) followed by CR LF"
}

install_patch() {
    heading "Part 2: install the patch into every practice of an example installation"
    new_installation example
    echo "The example installation ($work/example), files only:"
    files_under "$work/example" | sed 's/^/  /'
    echo
    echo "Its environment (env.sh), so that the run finds it and touches nothing else:"
    sed 's/^/  /' "$work/example/env.sh"

    step "patch -silent -dryrun -practice '*' -promptfolder Wards"
    echo "(a dry run: everything read and decided, each write logged as \"Would ...\")"
    echo
    local status=0
    run_in example "$work/patch" -silent -dryrun -practice '*' -promptfolder Wards ||
        status=$?
    echo
    show_status "$status"
    if diff -r "$work/example" "$work/example.before" >/dev/null; then
        echo "The installation is unchanged, file for file."
    else
        echo "The dry run changed the installation:" && diff -r "$work/example" "$work/example.before"
        exit 1
    fi

    step "patch -silent -practice '*' -promptfolder Wards -log install.log"
    echo "(standard output: the patch's readme, then the log lines as the run writes them)"
    echo
    status=0
    run_in example "$work/patch" -silent -practice '*' -promptfolder Wards \
        -log "$work/logs/install.log" || status=$?
    echo
    show_status "$status"
    echo "The log file holds the same lines, each with its local time:"
    head -n 2 "$work/logs/install.log" | sed 's/^/  /'
    echo "  ..."
    tail -n 1 "$work/logs/install.log" | sed 's/^/  /'

    heading "What changed"
    show_changes example

    step "ovmain.ini of each practice: the patch's keys merged, every other line kept"
    show_diff example ovdata/ovmain.ini
    show_diff example ovdata/branch2/ovmain.ini

    step "Templates: \"Form(scanning)\" is replaced as a whole, the prompt template goes to Wards"
    echo "default practice (ovdata/labels):"
    files_under "$work/example/ovdata/labels" | sed 's/^/  /'
    echo "branch2 (ovdata/branch2/labels; the folder \"Form(scanning)\" is new there):"
    files_under "$work/example/ovdata/branch2/labels" | sed 's/^/  /'
    echo "the new template \"Ward label\":"
    tr -d '\r' <"$work/example/ovdata/labels/2_Wards/3_Ward label.txt" | sed 's/^/  /'
    echo "The templates as they were before the run, the dropped ones included, are kept in"
    echo "each practice's backup/labels_<date>.xml."

    step "The start menu entry (a launcher entry in the all-users programs folder)"
    local entry="$work/example/share/applications/Wrenfield/Orvento/Label check.desktop"
    sed 's/^/  /' "$entry"
    if desktop-file-validate "$entry"; then
        echo "desktop-file-validate: no complaints"
    else
        echo "desktop-file-validate: see its complaints above"
    fi
}

install_again() {
    heading "Part 3: the same patch into one practice of a fresh installation"
    step "patch -silent -practice branch2 -promptfolder \"Ward labels\""
    new_installation second
    local status=0
    run_in second "$work/patch" -silent -practice branch2 -promptfolder "Ward labels" ||
        status=$?
    echo
    show_status "$status"
    step "What changed (only branch2, the client directory and the start menu)"
    show_changes second
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/registry"
build
build_patch
install_patch
install_again
