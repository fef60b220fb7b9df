#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need
# (only those that are missing), then configures and builds in Release.
# Usable as root or through sudo; running it again changes nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libxkbcommon-dev qt6-charts-dev qt6-svg-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libfftw3-dev libsndfile1-dev libsamplerate0-dev libsoxr-dev jackd2 libjack-jackd2-dev
  nlohmann-json3-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool x11-utils at-spi2-core python3-pyatspi dbus-daemon dbus-x11 fonts-dejavu-core fonts-liberation2
)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
