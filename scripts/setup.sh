#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing (nothing else changes).
#   bash scripts/setup.sh run    what building and starting the window needs
#   bash scripts/setup.sh test   that plus the tests, benchmarks, fuzzing and package checks
# Usable as root or as a user (sudo for apt-get only); running it again changes nothing.
source "$(dirname "$0")/common.sh"

run_packages=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libxkbcommon-dev qt6-charts-dev qt6-svg-dev libxcb1-dev
  libfftw3-dev libsndfile1-dev libsamplerate0-dev libsoxr-dev libjack-jackd2-dev nlohmann-json3-dev
  fonts-liberation2
)
# jackd2 runs the sound tests' JACK server, x11-utils (xprop) the end-to-end
# window checks; pandoc writes the manual pages, rsvg-convert the icon's sizes;
# lintian, desktop-file-utils and appstream check the package; bash-completion
# runs the completion's test.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang
  jackd2
  xvfb xauth xdotool x11-utils at-spi2-core python3-pyatspi dbus-daemon dbus-x11 fonts-dejavu-core
  pandoc librsvg2-bin lintian desktop-file-utils appstream file bash-completion
)

case "${1:-test}" in
  run) install_missing "${run_packages[@]}" ;;
  test)
    install_missing "${run_packages[@]}" "${test_packages[@]}"
    # The fuzzer's run-time comes with the clang that is installed: pick its
    # matching package by clang's own major version (older releases ship it
    # inside libclang-common-N-dev and have no such package).
    clang_major=$(clang -dumpversion | cut -d. -f1)
    if apt-cache show "libclang-rt-$clang_major-dev" > /dev/null 2>&1; then
      install_missing "libclang-rt-$clang_major-dev"
    fi
    ;;
  *) echo "usage: setup.sh run|test" >&2; exit 2 ;;
esac
