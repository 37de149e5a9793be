#!/usr/bin/env bash
# Builds the Debian package from the build tree as it stands (no rebuild) and checks it as an
# administrator's tools would: its name, its control fields (the dependencies worked out from
# the libraries the program links), exactly the files it installs with their owners and
# modes, and lintian's verdict (no errors).
#
# usage: deb_package.sh CPACK BUILD_DIR VERSION
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 CPACK BUILD_DIR VERSION" >&2
    exit 2
fi
cpack=$1
build_dir=$(realpath "$2")
version=$3
arch=$(dpkg --print-architecture)

source "$(dirname "$0")/../support/checks.sh"
start_checks deb

# A strict umask, under which the staging install makes directories only their owner can
# enter: the package must still give every directory mode 755.
umask 077
if ! "$cpack" -G DEB --config "$build_dir/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL - cpack could not build the package" >&2
    exit 1
fi
deb=$work/out/zizoduz_${version}_${arch}.deb
if [ ! -f "$deb" ]; then
    echo "FAIL - the package is not $(basename "$deb"); cpack made:" >&2
    ls "$work/out" >&2
    exit 1
fi
pass "package $(basename "$deb") built"

# field NAME: one control field of the package.
field() { dpkg-deb --field "$deb" "$1"; }

# Control fields: exact where the value is ours, present where dpkg works it out.
while IFS='|' read -r name expected; do
    actual=$(field "$name")
    if [ "$actual" = "$expected" ]; then pass "$name: $actual"; else
        fail "$name is \"$actual\", expected \"$expected\""
    fi
done <<FIELDS
Package|zizoduz
Version|$version
Architecture|$arch
Section|admin
Priority|optional
FIELDS
for name in Maintainer Installed-Size; do
    [ -n "$(field "$name")" ] && pass "$name set" || fail "$name set"
done

description=$(field Description)
synopsis=${description%%$'\n'*}
if [ -n "$synopsis" ] && [ "${#synopsis}" -le 80 ] && [ "$(wc -l <<<"$description")" -ge 3 ]; then
    pass "Description has a synopsis and an extended text"
else
    fail "Description has a synopsis and an extended text"
fi

# Dependencies come from the libraries the program really links: each one appears, and
# nothing appears that only the build needs.
depends=$(field Depends)
echo "     Depends: $depends"
# The package names alone, one a line, without their versions.
sed -e 's/([^)]*)//g' -e 's/[|,]/\n/g' <<<"$depends" | tr -d ' ' | grep . >"$work/depends"
for package in libc6 libstdc++6 zlib1g libpcre2-8-0 libglib2.0-0 libwxgtk3.2-1; do
    if grep -qxF "$package" "$work/depends"; then pass "Depends names $package"; else
        fail "Depends names $package"
    fi
done
for package in -dev libasan libgtest; do
    if grep -qF -e "$package" "$work/depends"; then fail "Depends names nothing like $package"; else
        pass "Depends names nothing like $package"
    fi
done

# The files, with owner and mode; directories only as the files' parents.
dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { print $1, $2, $6 }' | LC_ALL=C sort >"$work/files"
LC_ALL=C sort >"$work/expected" <<'FILES'
-rwxr-xr-x root/root ./usr/bin/zizoduz
-rw-r--r-- root/root ./usr/share/applications/zizoduz.desktop
-rw-r--r-- root/root ./usr/share/doc/zizoduz/README.md
-rw-r--r-- root/root ./usr/share/doc/zizoduz/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/zizoduz/copyright
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/zizoduz.svg
-rw-r--r-- root/root ./usr/share/man/man1/zizoduz.1.gz
FILES
if diff -u "$work/expected" "$work/files" >"$work/diff"; then
    pass "package holds exactly the expected files"
else
    fail "package holds exactly the expected files"
    cat "$work/diff" >&2
fi
if dpkg-deb --contents "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")' |
    grep -q .; then
    fail "directories are root's, mode 755"
else
    pass "directories are root's, mode 755"
fi

# The program in the package is stripped (lintian would say so too, as an error).
dpkg-deb --extract "$deb" "$work/root"
if readelf --section-headers --wide "$work/root/usr/bin/zizoduz" | grep -qE '\.debug_|\.symtab'; then
    fail "program is stripped"
else
    pass "program is stripped"
fi

# lintian judges the package by Debian's policy; its warnings are shown, its errors fail.
if lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1; then
    pass "lintian reports no errors"
else
    fail "lintian reports no errors"
fi
sed 's/^/     lintian: /' "$work/lintian"

finish_checks
