#!/usr/bin/env bash
# End-to-end test of the unattended installation: lays out the example installation, installs
# examples/patch.xml into both practices with the built program, and checks every file against
# what the patch document asks for. Then the two refusals: no practice chosen with two
# practices present, and a practice that does not exist; both must exit with 1 and leave the
# installation exactly as it was.
#
# usage: silent_install.sh ZIZODUZ SOURCE_DIR
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 ZIZODUZ SOURCE_DIR" >&2
    exit 2
fi
exe=$(realpath "$1")
source_dir=$(realpath "$2")
patch=$source_dir/examples/patch.xml
parts=$source_dir/tests/e2e/patch_parts.py

source "$(dirname "$0")/../support/checks.sh"
start_checks e2e

# What the patch asks for, read once: the bytes of every element that carries data, and the
# ini changes as "section<TAB>key<TAB>value" lines.
patch_data=$work/patch-data
mkdir "$patch_data"
python3 "$parts" extract "$patch" "$patch_data"
python3 "$parts" ini "$patch" >"$work/patch-ini.tsv"

# same_bytes FILE KIND NAME: the file holds exactly what the patch carries for that element.
same_bytes() {
    local number
    # Through the environment: awk -v would read the backslashes of names as escapes.
    number=$(KIND=$2 NAME=$3 awk -F '\t' \
        '$1 == ENVIRON["KIND"] && $2 == ENVIRON["NAME"] { print $3; exit }' "$patch_data/index")
    [ -n "$number" ] && [ -f "$1" ] && cmp -s "$patch_data/$number" "$1"
}

# A layout of the example installation in a fresh directory; prints its path.
new_installation() {
    local dir=$work/$1
    "$source_dir/scripts/make_example_install.sh" "$dir" >/dev/null
    echo "$dir"
}

# Runs the program against an installation with the environment its env.sh gives, with no
# display. Standard output and error go to DIR.out and DIR.err beside it; prints nothing and
# returns the program's exit status.
run_install() { # DIR ARGS...
    local dir=$1
    shift
    (
        # shellcheck source=/dev/null
        . "$dir/env.sh"
        unset DISPLAY WAYLAND_DISPLAY
        cd "$dir"
        exec "$exe" "$@"
    ) >"$dir.out" 2>"$dir.err"
}

# One digest of every name, type, mode and file content under a directory.
tree_digest() {
    (
        cd "$1"
        find . -printf '%p %y %m\n' | LC_ALL=C sort
        find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum
    ) | sha256sum
}

# The value of key in section of an ini listing ("section<TAB>key<TAB>value" lines); fails
# when the key is not listed.
ini_value() { # LISTING SECTION KEY
    SECTION=$2 KEY=$3 awk -F '\t' 'tolower($1) == tolower(ENVIRON["SECTION"]) &&
        tolower($2) == tolower(ENVIRON["KEY"]) { print $3; found = 1; exit }
        END { exit !found }' "$1"
}

# True when no line of the file matches the extended regular expression.
no_line_matches() { # REGEX FILE
    ! grep -Eq -- "$1" "$2"
}

# The template files under a templates directory, relative and sorted.
template_files() {
    (cd "$1" && find . -type f -name '*.txt' | LC_ALL=C sort)
}

# --- every practice updated ------------------------------------------------------------------

check_ini() { # LABEL OVDATA BEFORE
    local label=$1 ovdata=$2 before=$3 after=$work/ini-after.tsv section key value
    python3 "$parts" ini-file "$ovdata/ovmain.ini" >"$after"
    while IFS=$'\t' read -r section key value; do
        check "$label: ovmain.ini [$section] $key=$value" \
            test "$(ini_value "$after" "$section" "$key")" = "$value"
    done <"$work/patch-ini.tsv"
    # Every key the patch does not name keeps its value.
    while IFS=$'\t' read -r section key value; do
        ini_value "$work/patch-ini.tsv" "$section" "$key" >/dev/null && continue
        check "$label: ovmain.ini [$section] $key kept" \
            test "$(ini_value "$after" "$section" "$key")" = "$value"
    done < <(python3 "$parts" ini-file "$before/ovmain.ini")
}

check_scripts() { # LABEL SCRIPTS
    local label=$1 scripts=$2
    check "$label: script labelcheck replaced (if_exists)" \
        same_bytes "$scripts/labelcheck.tcl.enc" script labelcheck
    check "$label: script template report.txt written (always)" \
        same_bytes "$scripts/templates/labelcheck/report.txt" scripttemplate report.txt
    check "$label: library file util/strings.tcl written (always)" \
        same_bytes "$scripts/lib/util/strings.tcl" file 'util\strings.tcl'
}

check_updated() {
    local dir=$1 before=$2 log=$3 status=$4
    check "exit status 0 (was $status)" test "$status" -eq 0

    # The log file: every line stamped, first and last lines of a run without errors, and the
    # same lines as standard output after the readme.
    local stamp='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} '
    check "log file written" test -s "$log"
    [ -f "$log" ] || : >"$log"
    check "every log line starts with its time" test -z "$(grep -Ev "$stamp" "$log")"
    sed -E "s/$stamp//" "$log" >"$work/log.txt"
    check "log starts with \"ZIZoduz v... started\"" \
        grep -Eqx 'ZIZoduz v[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+ started' <(head -n 1 "$work/log.txt")
    check "second log line: the patch is not signed" \
        grep -Fqx 'The patch is not signed.' <(sed -n 2p "$work/log.txt")
    check "log ends with \"ZIZoduz finished\"" \
        grep -Fqx 'ZIZoduz finished' <(tail -n 1 "$work/log.txt")
    check "log has no error line" no_line_matches '^ERROR : ' "$work/log.txt"
    check "standard output ends with the log's lines" \
        cmp -s "$work/log.txt" <(tail -n "$(wc -l <"$work/log.txt")" "$dir.out")
    python3 "$parts" readme "$patch" >"$work/readme.txt"
    check "standard output starts with the readme" \
        cmp -s "$work/readme.txt" <(head -n "$(wc -l <"$work/readme.txt")" "$dir.out")
    check "nothing on standard error" test ! -s "$dir.err"

    local label ovdata
    for label in "default practice:ovdata" "branch2:ovdata/branch2"; do
        ovdata=${label#*:}
        label=${label%%:*}
        check_ini "$label" "$dir/$ovdata" "$before/$ovdata"
        check_scripts "$label" "$dir/$ovdata/scripts"
        check "$label: one template backup written" \
            test "$(find "$dir/$ovdata/backup" -name 'labels_*.xml' | wc -l)" -eq 1
    done

    # The data file's mode is not_if_exists: kept where it was, written where it was missing.
    check "default practice: data file known.txt kept" \
        cmp -s "$before/ovdata/scripts/data/labelcheck/known.txt" \
        "$dir/ovdata/scripts/data/labelcheck/known.txt"
    check "branch2: data file known.txt written" \
        same_bytes "$dir/ovdata/branch2/scripts/data/labelcheck/known.txt" scriptdata known.txt
    local kept
    for kept in lib/util/dates.tcl lib/ovdb.tcl dailyexport.tcl.enc; do
        check "default practice: $kept left alone" \
            cmp -s "$before/ovdata/scripts/$kept" "$dir/ovdata/scripts/$kept"
    done
    check "default practice: the backup holds the templates the patch dropped" \
        grep -Fqx $'Form(scanning)\tRequest form' \
        <(python3 "$parts" templates "$(find "$dir/ovdata/backup" -name 'labels_*.xml')")

    # Templates: "Form(scanning)" is an overwrite folder, so its old templates go and the
    # patch's take positions 1 and 2; the prompt template goes to the -promptfolder folder
    # "Wards" after the templates already there. Nothing else moves.
    local labels=$dir/ovdata/labels
    check "default practice: template files" diff -u - <(template_files "$labels") <<'EOF'
./1_Form(scanning)/1_Specimen label.txt
./1_Form(scanning)/2_Addressed label.txt
./1_Patient label.txt
./2_Address label.txt
./2_Wards/1_Bed label.txt
./2_Wards/2_Wristband.txt
./2_Wards/3_Ward label.txt
./3_Pharmacy/1_Dispensing label.txt
./3_Repeat slip.txt
EOF
    check "default practice: Specimen label text" \
        same_bytes "$labels/1_Form(scanning)/1_Specimen label.txt" template "Specimen label"
    check "default practice: Addressed label text" \
        same_bytes "$labels/1_Form(scanning)/2_Addressed label.txt" template "Addressed label"
    check "default practice: Ward label text" \
        same_bytes "$labels/2_Wards/3_Ward label.txt" template "Ward label"
    check "default practice: Bed label left alone" \
        cmp -s "$before/ovdata/labels/2_Wards/1_Bed label.txt" "$labels/2_Wards/1_Bed label.txt"

    # The second practice has no "Form(scanning)" folder: it is made after the last one.
    labels=$dir/ovdata/branch2/labels
    check "branch2: template files" diff -u - <(template_files "$labels") <<'EOF'
./1_Patient label.txt
./1_Wards/1_Bed label.txt
./1_Wards/2_Ward label.txt
./2_Form(scanning)/1_Specimen label.txt
./2_Form(scanning)/2_Addressed label.txt
EOF
    check "branch2: Specimen label text" \
        same_bytes "$labels/2_Form(scanning)/1_Specimen label.txt" template "Specimen label"
    check "branch2: Addressed label text" \
        same_bytes "$labels/2_Form(scanning)/2_Addressed label.txt" template "Addressed label"
    check "branch2: Ward label text" \
        same_bytes "$labels/1_Wards/2_Ward label.txt" template "Ward label"

    local client="$dir/Program Files/Orvento"
    check "client file ovutil.dll written" \
        same_bytes "$client/ovutil.dll" file '%CLIENTDIR%\ovutil.dll'
    check "other client files left alone" cmp -s "$before/Program Files/Orvento/orvento.exe" \
        "$client/orvento.exe"
    # Registering has no counterpart here: the line stays, the launch is skipped.
    check "log: the client file saved, then registered" \
        grep -Fqx Registering <(grep -Fx -A1 "Saving $client/ovutil.dll" "$work/log.txt")

    # The shortcut: the link folder is the all-users programs folder; the target is taken as
    # the patch gives it, with the document's "\" as the native separator.
    local entry="$dir/share/applications/Wrenfield/Orvento/Label check.desktop" target
    target=$(python3 "$parts" shortcuts "$patch" | head -n 1 | cut -d, -f2)
    target=${target//\\//}
    check "launcher entry written" test -f "$entry"
    check "log: the shortcut created" grep -Fqx \
        "Creating shortcut \"${entry%.desktop}\" -> \"$target\"." "$work/log.txt"
    check "launcher entry names \"Label check\"" grep -Fqx 'Name=Label check' "$entry"
    check "launcher entry runs the patch's target" grep -Fqx "Exec=\"$target\"" "$entry"
    if command -v desktop-file-validate >/dev/null; then
        check "desktop-file-validate accepts the launcher entry" desktop-file-validate "$entry"
    else
        echo "skip - desktop-file-validate is not installed"
    fi
    check "the user's own menu folder is untouched" \
        test -z "$(ls -A "$dir/home/.local/share/applications")"
}

test_every_practice() {
    echo "# -practice '*' -promptfolder Wards: every practice updated"
    local dir before status=0
    dir=$(new_installation every)
    before=$work/every.before
    cp -a "$dir" "$before"
    run_install "$dir" -xml "$patch" -silent -practice '*' -promptfolder Wards \
        -log "$work/every.log" || status=$?
    check_updated "$dir" "$before" "$work/every.log" "$status"
}

# --- dry run ---------------------------------------------------------------------------------

test_dry_run() {
    echo "# -dryrun: everything decided and logged, nothing written"
    local dir digest status=0
    dir=$(new_installation dry)
    digest=$(tree_digest "$dir")
    run_install "$dir" -xml "$patch" -silent -dryrun -practice '*' -promptfolder Wards ||
        status=$?
    check "dry run: exit status 0 (was $status)" test "$status" -eq 0
    check "dry run: the installation is unchanged" test "$(tree_digest "$dir")" = "$digest"
    check "dry run: nothing on standard error" test ! -s "$dir.err"
    check "dry run: the ini merge is previewed" grep -Fqx \
        "Would update $dir/ovdata/OVMAIN.INI" "$dir.out"
    check "dry run: the prompt template's place is previewed" grep -Fqx \
        "Would add $dir/ovdata/labels/2_Wards/3_Ward label.txt" "$dir.out"
    check "dry run: the last line says so" test "$(tail -n 1 "$dir.out")" = \
        "ZIZoduz finished (dry run: nothing was written)"
}

# --- refusals --------------------------------------------------------------------------------

# refused NAME MESSAGE ARGS...: the run exits with 1, reports MESSAGE on standard error and
# changes nothing in the installation.
refused() {
    local name=$1 message=$2 dir digest status=0
    shift 2
    dir=$(new_installation "$name")
    digest=$(tree_digest "$dir")
    run_install "$dir" -xml "$patch" -silent "$@" -log "$work/$name.log" || status=$?
    check "$name: exit status 1 (was $status)" test "$status" -eq 1
    check "$name: says why on standard error" grep -Fqx "$message" "$dir.err"
    check "$name: the installation is unchanged" test "$(tree_digest "$dir")" = "$digest"
}

test_refusals() {
    echo "# no -practice with two practices, and a practice that is not there"
    refused no-practice "You must select at least one OVDATA directory to update!"
    refused unknown-practice \
        'The practice "nosuch" was not found. Practices found: "(default)", "branch2".' \
        -practice branch2 -practice nosuch
}

test_every_practice
test_dry_run
test_refusals
finish_checks
