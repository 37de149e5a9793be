#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, makes a Release build of the program
# alone (no tests, no benchmarks) in build-package/ (or $BUILD_DIR), packages it with CPack and
# prints the package's path. Install it with: sudo apt-get install ./build-package/zizoduz_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

build=${BUILD_DIR:-build-package}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZIZODUZ_TESTS=OFF \
    -DZIZODUZ_BENCH=OFF
cmake --build "$build" --target package
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
echo "$build/zizoduz_${version}_$(dpkg --print-architecture).deb"
