#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the window on the simulated board: installs what is missing, builds
# only the window's programs (no tests, no benchmarks) in build/, and starts
# the window in build/bin, where the default DSP program file lies.
source "$(dirname "$0")/common.sh"
cd "$VARNHOLT_SOURCE_DIR"

bash scripts/setup.sh run
say_who_builds

if [ ! -f build/CMakeCache.txt ]; then
  echo "Configuring build/ for the window only (tests, benchmarks and manual pages off, Qt headers precompiled)."
  # shellcheck disable=SC2046
  as_owner cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release $(ccache_options) \
    -DVARNHOLT_WITH_TESTS=OFF -DVARNHOLT_WITH_BENCH=OFF -DVARNHOLT_WITH_INSTALL_FILES=OFF -DVARNHOLT_PRECOMPILE_QT=ON
fi
echo "Building the window and the simulated board: the first time about a minute on 2 cores," \
  "a few seconds after that."
as_owner cmake --build build --target window_programs

echo "Starting the window (build/bin/varnholt-compression)."
cd build/bin
if [ "$(id -u)" -eq 0 ] && [ "$VARNHOLT_OWNER" != root ]; then
  exec runuser -u "$VARNHOLT_OWNER" -- ./varnholt-compression
fi
exec ./varnholt-compression
