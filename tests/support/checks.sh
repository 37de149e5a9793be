# Shared by the shell tests: a work directory that goes away on exit, and a tally of checks.
# Source it, call start_checks NAME before the first check and finish_checks at the end.

# start_checks NAME: makes $work and sets the tally to zero.
start_checks() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/zizoduz-$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    failures=0
}

pass() { echo "ok   - $1"; }
fail() {
    echo "FAIL - $1" >&2
    failures=$((failures + 1))
}

# check DESCRIPTION COMMAND...: one check; the command's success decides.
check() {
    local description=$1
    shift
    if "$@"; then pass "$description"; else fail "$description"; fi
}

# finish_checks: exit status 1 when any check failed.
finish_checks() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}
