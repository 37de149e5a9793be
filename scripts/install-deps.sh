#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the Debian package
# need, when missing.
set -euo pipefail

packages=(
    g++ clang libclang-rt-14-dev cmake ninja-build pkg-config binutils python3
    zlib1g-dev libpcre2-dev libglib2.0-dev libwxgtk3.2-dev libgtest-dev libpugixml-dev
    xvfb xauth desktop-file-utils libssl-dev openssl
    dpkg-dev lintian groff-base
    llvm-14 lld-14
)

# ISA-L inflates the payload where Debian builds it; elsewhere zlib does (see CMakeLists.txt).
case "$(dpkg --print-architecture)" in
    amd64 | arm64) packages+=(libisal-dev) ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
