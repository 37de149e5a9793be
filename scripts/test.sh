#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: a normal build, a build under
# AddressSanitizer + UndefinedBehaviorSanitizer, the worker tests under ThreadSanitizer, and a
# bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIZODUZ_SANITIZE=ON -DZIZODUZ_BENCH=OFF
cmake --build build-asan
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== template worker tests under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZIZODUZ_TSAN=ON -DZIZODUZ_GUI=OFF \
    -DZIZODUZ_BENCH=OFF
cmake --build build-tsan --target zizoduz_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R '^Worker'

echo "== fuzz targets (${fuzz_seconds} s each)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZIZODUZ_FUZZ=ON -DZIZODUZ_GUI=OFF -DZIZODUZ_TESTS=OFF -DZIZODUZ_BENCH=OFF
cmake --build build-fuzz
for seeds in tests/fuzz/seeds/*/; do
    name=$(basename "$seeds")
    [ -x "build-fuzz/$name" ] || continue
    corpus=$(mktemp -d)
    cp -r "$seeds". "$corpus"
    echo "-- $name"
    "build-fuzz/$name" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
    rm -rf "$corpus"
done
echo "== all tests passed"
