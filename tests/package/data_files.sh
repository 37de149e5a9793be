#!/usr/bin/env bash
# Checks the files installed beside the program, as the tools that read them judge them: the
# manual page renders without a single groff warning, the builder's menu entry passes
# desktop-file-validate and names the program and the icon, and the icon is a self-contained
# square SVG.
#
# usage: data_files.sh SOURCE_DIR
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 SOURCE_DIR" >&2
    exit 2
fi
source_dir=$(realpath "$1")
man_page=$source_dir/docs/zizoduz.1
desktop=$source_dir/data/zizoduz.desktop
icon=$source_dir/data/zizoduz.svg

source "$(dirname "$0")/../support/checks.sh"
start_checks data

# no_output DESCRIPTION COMMAND...: the command succeeds and prints nothing at all (the tools
# below report warnings without failing).
no_output() {
    local description=$1
    shift
    if "$@" >"$work/out" 2>&1 && [ ! -s "$work/out" ]; then
        pass "$description"
    else
        fail "$description"
        sed 's/^/    /' "$work/out" >&2
    fi
}

# Every warning groff knows (-ww), for the terminal and for typesetting, plus the man macros'
# own style checks.
for device in utf8 ps; do
    no_output "manual page renders for $device without warnings" \
        groff -ww -man -rCHECKSTYLE=3 -T"$device" -z "$man_page"
done

# The page documents every switch the program reads, and the variables it reads.
for word in extractxml o xml silent dryrun log practice promptfolder conflict requiresigned test \
    check build nosign yes; do
    if grep -q -e "^\.B[IR]* \\\\-$word\\b" "$man_page"; then
        pass "manual page describes -$word"
    else
        fail "manual page describes -$word"
    fi
done
for variable in ZIZODUZ_REGISTRY_DIR WINDIR OV_PRACTICE CLIENTNAME OV_DATADIR OV_LABELSDIR \
    XDG_CONFIG_HOME XDG_DATA_HOME XDG_DATA_DIRS ZIZODUZ_TRUST_DIR ZIZODUZ_LOCK_WAIT; do
    if grep -q -e "^\.B $variable\$" "$man_page"; then
        pass "manual page describes $variable"
    else
        fail "manual page describes $variable"
    fi
done

# Entries (the line after .TP) for the builder's optional project argument and the files
# signing reads.
for entry in '.IR project .ovp' \
    '.IR /etc/zizoduz/trusted/*.pem ", " $XDG_CONFIG_HOME/zizoduz/trusted/*.pem' \
    '.I $XDG_CONFIG_HOME/zizoduz/certs/Wrenfield Ltd.pem'; do
    if grep -A1 -x -e '.TP' "$man_page" | grep -q -x -F -e "$entry"; then
        pass "manual page has the entry $entry"
    else
        fail "manual page has the entry $entry"
    fi
done

no_output "menu entry passes desktop-file-validate" desktop-file-validate "$desktop"

# key VALUE: the value of a key in the menu entry's group.
key() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(key Exec)" = "zizoduz %f" ] && pass "menu entry starts the builder" ||
    fail "menu entry starts the builder (Exec=$(key Exec))"
[ "$(key Icon)" = "$(basename "$icon" .svg)" ] && pass "menu entry names the icon" ||
    fail "menu entry names the icon (Icon=$(key Icon))"

if python3 - "$icon" >"$work/out" 2>&1 <<'PY'; then
import sys
import xml.etree.ElementTree as ET

root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "{http://www.w3.org/2000/svg}svg", root.tag
x, y, width, height = (float(v) for v in root.get("viewBox").split())
assert width == height and width > 0, "the icon is not square"
# A theme icon is drawn alone: nothing it refers to may live outside the file.
for element in root.iter():
    for name, value in element.attrib.items():
        if name.endswith("href") and not value.startswith("#"):
            raise AssertionError(f"external reference {value}")
PY
    pass "icon is a square self-contained SVG"
else
    fail "icon is a square self-contained SVG"
    sed 's/^/    /' "$work/out" >&2
fi

finish_checks
