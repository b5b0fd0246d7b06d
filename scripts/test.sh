#!/usr/bin/env bash
# Builds the project and runs every test: the Windows programs cross-built and
# tested under wine, the Linux programs with their tests and the parity tests
# that compare them with the Windows ones, the same Linux tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a
# bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
root=$PWD
# shellcheck source=scripts/wine-session.sh
source scripts/wine-session.sh

# The Windows build already runs its test programs under wine to list their tests.
wine_session_begin

echo "== Build (Windows, cross-built with mingw-w64)"
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DSCRIVOLT_BENCH=OFF >/dev/null
cmake --build build/windows -j "$jobs"

echo "== Build (release)"
# The project's own code builds without a warning: one fails the build.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSCRIVOLT_WERROR=ON \
  -DSCRIVOLT_WINDOWS_BUILD="$root/build/windows" >/dev/null
cmake --build build/release -j "$jobs"

echo "== Test (Windows, under wine)"
ctest --test-dir build/windows --output-on-failure -j "$jobs"
echo "== Test (release, with the parity tests against the Windows programs)"
QT_QPA_PLATFORM=offscreen ctest --test-dir build/release --output-on-failure -j "$jobs"
wine_session_end

echo "== Build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSCRIVOLT_SANITIZE=ON \
  -DSCRIVOLT_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== Fuzz (${fuzz_seconds} s per target)"
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSCRIVOLT_FUZZ=ON \
  -DSCRIVOLT_TESTS=OFF -DSCRIVOLT_BENCH=OFF -DSCRIVOLT_WINDOW=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
for fuzzer in build/fuzz/tests/fuzz/*_fuzzer; do
  [ -x "$fuzzer" ] || continue
  echo "-- $(basename "$fuzzer")"
  corpus="build/fuzz/corpus/$(basename "$fuzzer")"
  mkdir -p "$corpus"
  "$fuzzer" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
done
echo "All tests passed."
