#!/usr/bin/env bash
# Sets up and builds, then runs every test: the Release build (unit, board,
# command-line, window tests offscreen, end-to-end under xvfb-run), the core
# and board again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# a short bounded fuzzing run of the configuration reader.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

echo "== Release build: every test"
ctest --test-dir build --output-on-failure -j "$jobs" | tee "$logs/release.txt"

echo "== Sanitizer build: core, board and command-line tests"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNHOLT_SANITIZE=ON \
  -DVARNHOLT_WITH_WINDOW=OFF -DVARNHOLT_WITH_BENCH=OFF
cmake --build build-asan
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee "$logs/sanitized.txt"

echo "== Fuzzing the configuration reader (bounded)"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVARNHOLT_FUZZ=ON -DVARNHOLT_WITH_WINDOW=OFF -DVARNHOLT_WITH_BENCH=OFF
cmake --build build-fuzz --target hac_reader_fuzzer
bash fuzz/run_hac_reader_fuzzer.sh build-fuzz/bin/hac_reader_fuzzer 60

# Every step above stops the run on a failure, so reaching here means all passed.
total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$logs"/*.txt | awk '{ n += $1 } END { print n + 0 }')
echo "tests: $total passed, 0 failed"
