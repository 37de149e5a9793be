#!/usr/bin/env bash
# Lays out an example Orvento installation under DIR, for the demo and the end-to-end test:
#
#   DIR/registry/HKEY_LOCAL_MACHINE.reg     the registry store naming the client directory
#   DIR/Program Files/Orvento/              client directory: programs, ovmain.ini (default
#                                           practice) and ovmain.branch2.ini (second practice)
#   DIR/ovdata/                             OVDATA of the default practice: ovmain.ini,
#                                           scripts (with lib), labels (template folders)
#   DIR/ovdata/branch2/                     OVDATA of the practice "branch2", likewise
#   DIR/share/applications/Wrenfield/Orvento/   the all-users start menu folder of the product
#   DIR/home/                               HOME of the run: the user's own menu folder
#   DIR/windows/                            the Windows directory (no per-session ini files)
#
# and writes DIR/env.sh, the environment a run needs so that it finds this installation and
# touches nothing outside DIR. The same assignments go to standard output, so either
#   . DIR/env.sh     or     eval "$(scripts/make_example_install.sh DIR)"
# prepares a shell. Files the product reads on Windows are written with CR LF line ends, ini
# files in Windows-1252.
#
# Usage: scripts/make_example_install.sh DIR     (DIR must be missing or empty)
set -euo pipefail

usage() {
    echo "usage: $0 DIR   (DIR must be missing or empty)" >&2
    exit 2
}

# Writes each argument as one line ending in CR LF into the file, creating its directory.
crlf_file() {
    local file=$1
    shift
    mkdir -p "$(dirname "$file")"
    printf '%s\r\n' "$@" >"$file"
}

# Writes an ini file as the product keeps it on Windows: Windows-1252 text with CR LF line
# ends. Paths in it are read back as Windows-1252, so a directory name with "Ä" must be the
# byte 0xC4 there, not its UTF-8 form.
ini_file() {
    local file=$1
    shift
    mkdir -p "$(dirname "$file")"
    if ! printf '%s\r\n' "$@" | iconv -f UTF-8 -t WINDOWS-1252 >"$file"; then
        echo "$0: $file: a text has characters that Windows-1252 lacks" >&2
        exit 1
    fi
}

# Writes printf-style bytes (octal escapes allowed) into the file, creating its directory.
bytes_file() {
    local file=$1 format=$2
    mkdir -p "$(dirname "$file")"
    # shellcheck disable=SC2059 # the format is the content: it carries the escapes
    printf "$format" >"$file"
}

# A text as a quoted string of a .reg file: backslashes and quotes escaped.
reg_quote() {
    local text=$1
    text=${text//\\/\\\\}
    text=${text//\"/\\\"}
    printf '"%s"' "$text"
}

# The machine root of the registry store: the key the locator reads the client directory
# from. The store reads UTF-8 text with CR LF line ends, as our own writer saves it.
make_registry() {
    crlf_file "$root/registry/HKEY_LOCAL_MACHINE.reg" \
        "Windows Registry Editor Version 5.00" \
        "" \
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Harrowgate Systems\\Orvento]" \
        "\"InstallDir\"=$(reg_quote "$client")" \
        "\"Version\"=\"7.4.2\"" \
        ""
}

# The client directory: the product's programs and the ini files that name each practice's
# OVDATA and templates directories.
make_client() {
    ini_file "$client/ovmain.ini" \
        "[Orvento]" \
        "DBLocation=$root/ovdata" \
        "LabelsDir=$root/ovdata/labels"
    ini_file "$client/ovmain.branch2.ini" \
        "[Orvento]" \
        "DBLocation=$root/ovdata/branch2" \
        "LabelsDir=$root/ovdata/branch2/labels"
    # Stand-ins for the programs: only their bytes matter to a patch.
    bytes_file "$client/orvento.exe" 'MZ\220\000\003\000\000\000orvento client 7.4.2\n'
    bytes_file "$client/ovutil.dll" 'MZ\220\000\003\000\000\000ovutil 7.4.0\n'
}

# One practice's main settings file, with keys the example patch changes, adds or leaves.
make_default_ovmain() {
    ini_file "$root/ovdata/ovmain.ini" \
        "; Orvento practice settings" \
        "[Orvento]" \
        "PracticeName=Harbour Street Surgery" \
        "LabelPrinter=Brother QL-570" \
        "LabelCopies=2" \
        "" \
        "[Printing]" \
        "Port=USB001" \
        "Orientation=Portrait" \
        "" \
        "[Database]" \
        "Server=ovdb01" \
        "Name=orvento"
}

make_branch2_ovmain() {
    # No [Printing] section and no LabelCopies key: the patch adds them.
    ini_file "$root/ovdata/branch2/ovmain.ini" \
        "[Orvento]" \
        "PracticeName=Harbour Street Surgery - Mill Lane branch" \
        "LabelPrinter=Zebra GK420d" \
        "" \
        "[Database]" \
        "Server=ovdb01" \
        "Name=orvento_branch2"
}

# The default practice's scripts: the label check script the patch replaces (its mode is
# if_exists), a data file the patch must keep (not_if_exists), a report template it replaces
# (always), another script it leaves alone, and the script library.
make_default_scripts() {
    local scripts=$root/ovdata/scripts
    bytes_file "$scripts/labelcheck.tcl.enc" 'OVENC\001\000\000\022old label check\n'
    bytes_file "$scripts/dailyexport.tcl.enc" 'OVENC\001\000\000\017daily export\n'
    crlf_file "$scripts/data/labelcheck/known.txt" \
        "# templates already checked" \
        "1_Patient label.txt" \
        "2_Address label.txt"
    crlf_file "$scripts/templates/labelcheck/report.txt" "Label check report" "%RESULTS%"
    # shellcheck disable=SC2016 # Tcl text, not shell
    bytes_file "$scripts/lib/util/strings.tcl" \
        'namespace eval strings {\n    proc quote {text} { return "\\"$text\\"" }\n}\n# 7.3\n'
    bytes_file "$scripts/lib/util/dates.tcl" \
        'namespace eval dates {\n    proc today {} { clock format [clock seconds] }\n}\n'
    bytes_file "$scripts/lib/ovdb.tcl" 'package provide ovdb 1.2\n'
}

# The second practice has its own scripts directory holding an older label check script,
# but neither its data file nor a library yet.
make_branch2_scripts() {
    bytes_file "$root/ovdata/branch2/scripts/labelcheck.tcl.enc" \
        'OVENC\001\000\000\022old label check\n'
}

# A template: printer commands with placeholders between percent signs.
template_file() {
    local file=$1 title=$2
    crlf_file "$file" \
        "^XA" \
        "^FO40,30^A0N,30,30^FD$title^FS" \
        "^FO40,70^A0N,26,26^FD%PATIENTNAME%^FS" \
        "^FO40,104^A0N,24,24^FDDOB %DOB%  NHS %NHSNUMBER%^FS" \
        "^PQ%COPIES%" \
        "^XZ"
}

# The default practice's templates: the main folder (the labels directory itself) and the
# numbered folders, each template named "<position>_<name>.txt".
make_default_labels() {
    local labels=$root/ovdata/labels
    template_file "$labels/1_Patient label.txt" "Patient"
    template_file "$labels/2_Address label.txt" "Address"
    template_file "$labels/3_Repeat slip.txt" "Repeat prescription"
    template_file "$labels/1_Form(scanning)/1_Request form.txt" "Request form"
    template_file "$labels/1_Form(scanning)/2_Specimen label.txt" "Specimen (old layout)"
    template_file "$labels/2_Wards/1_Bed label.txt" "Bed %BED%"
    template_file "$labels/2_Wards/2_Wristband.txt" "Wristband"
    template_file "$labels/3_Pharmacy/1_Dispensing label.txt" "Dispensed %DRUG%"
}

# The second practice has fewer folders and no "Form(scanning)" folder: the patch makes it.
make_branch2_labels() {
    local labels=$root/ovdata/branch2/labels
    template_file "$labels/1_Patient label.txt" "Patient (Mill Lane)"
    template_file "$labels/1_Wards/1_Bed label.txt" "Bed %BED%"
}

# The product's menu folder under the all-users programs folder; shortcuts of a patch go
# there by default, and the folder is not created by the installer.
make_menu() {
    local menu=$root/share/applications/Wrenfield/Orvento
    mkdir -p "$menu" "$root/home/.local/share/applications"
    crlf_file "$menu/Orvento.desktop" \
        "[Desktop Entry]" \
        "Type=Application" \
        "Name=Orvento" \
        "Comment=Orvento labels" \
        "Exec=\"$client/orvento.exe\"" \
        "Path=$client"
}

# The assignments a run needs: the registry store and the menu folders inside DIR, and none
# of the variables that would point the locator at another practice or directory.
write_environment() {
    {
        echo "# Environment of a run against the example installation in this directory."
        printf 'export ZIZODUZ_REGISTRY_DIR=%q\n' "$root/registry"
        printf 'export WINDIR=%q\n' "$root/windows"
        printf 'export HOME=%q\n' "$root/home"
        printf 'export XDG_CONFIG_HOME=%q\n' "$root/home/.config"
        printf 'export XDG_CACHE_HOME=%q\n' "$root/home/.cache"
        printf 'export XDG_DATA_HOME=%q\n' "$root/home/.local/share"
        printf 'export XDG_DATA_DIRS=%q\n' "$root/share"
        echo "unset OV_PRACTICE CLIENTNAME OV_DATADIR OV_LABELSDIR"
    } >"$root/env.sh"
    cat "$root/env.sh"
}

main() {
    if [ $# -ne 1 ] || [ -z "$1" ]; then
        usage
    fi
    mkdir -p "$1"
    # Never lay an installation over files that are not ours.
    if [ -n "$(ls -A "$1")" ]; then
        echo "$0: $1 is not empty" >&2
        exit 1
    fi
    # Absolute paths: they go into the registry and ini files.
    root=$(cd "$1" && pwd -P)
    client="$root/Program Files/Orvento"
    # The paths go into Windows-1252 ini files; refuse before anything is written.
    if ! printf '%s' "$root" | iconv -f UTF-8 -t WINDOWS-1252 >/dev/null 2>&1; then
        echo "$0: $root: the path has characters that Windows-1252 lacks" >&2
        exit 1
    fi

    mkdir -p "$root/windows"
    make_registry
    make_client
    make_default_ovmain
    make_branch2_ovmain
    make_default_scripts
    make_branch2_scripts
    make_default_labels
    make_branch2_labels
    make_menu
    write_environment
}

main "$@"
