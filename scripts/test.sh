#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every test: installs what is missing, then the Release build (unit,
# board, command-line, window tests offscreen, end-to-end under xvfb-run),
# the core and board again under AddressSanitizer and UndefinedBehaviorSanitizer,
# short bounded fuzzing runs of the configuration reader and of the board
# link's request and reply decoders, and the Debian package's build, checks,
# installation and removal.
source "$(dirname "$0")/common.sh"
cd "$VARNHOLT_SOURCE_DIR"

bash scripts/setup.sh test
say_who_builds

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# shellcheck disable=SC2207
launcher=($(ccache_options))

echo "== Release build: every test"
debian_build_flags
as_owner cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "${debian_flags[@]}" \
  -DVARNHOLT_WITH_TESTS=ON -DVARNHOLT_WITH_BENCH=ON -DVARNHOLT_WITH_INSTALL_FILES=ON
as_owner cmake --build build
as_owner ctest --test-dir build --output-on-failure -j "$jobs" | tee "$logs/release.txt"

echo "== Sanitizer build: core, board and command-line tests"
as_owner cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVARNHOLT_SANITIZE=ON "${launcher[@]}" \
  -DVARNHOLT_WITH_WINDOW=OFF -DVARNHOLT_WITH_BENCH=OFF -DVARNHOLT_WITH_INSTALL_FILES=OFF
as_owner cmake --build build-asan
as_owner env ASAN_OPTIONS=halt_on_error=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" | tee "$logs/sanitized.txt"

echo "== Fuzzing the configuration reader and the board link (bounded)"
as_owner cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" -DVARNHOLT_FUZZ=ON -DVARNHOLT_WITH_WINDOW=OFF \
  -DVARNHOLT_WITH_BENCH=OFF -DVARNHOLT_WITH_TESTS=OFF -DVARNHOLT_WITH_INSTALL_FILES=OFF
as_owner cmake --build build-fuzz --target hac_reader_fuzzer board_requests_fuzzer board_replies_fuzzer
as_owner bash fuzz/run_fuzzer.sh build-fuzz/bin/hac_reader_fuzzer 60
as_owner bash fuzz/run_fuzzer.sh build-fuzz/bin/board_requests_fuzzer 30 none
as_owner bash fuzz/run_fuzzer.sh build-fuzz/bin/board_replies_fuzzer 30 none

echo "== Debian package: build, check, install, use, remove"
bash scripts/check-package.sh

# Every step above stops the run on a failure, so reaching here means all passed.
total=$(sed -n 's/.*tests passed, 0 tests failed out of \([0-9]*\).*/\1/p' "$logs"/*.txt | awk '{ n += $1 } END { print n + 0 }')
echo "tests: $total passed, 0 failed"
