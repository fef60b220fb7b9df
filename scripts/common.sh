# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the set-up, run and test scripts (sourced, not run).
#
# Who does what:
# - Packages are installed as root: directly when the script runs as root,
#   else through sudo (only for apt-get). Without root and without sudo the
#   script names the missing packages and the command to install them.
# - Building and running are done as the owner of the checkout, never as root
#   on a user's behalf: started as root (through sudo or su) in a folder that
#   a user owns, the script drops to that user for every build step, so no
#   root-owned file lands in the user's tree. A checkout that root owns (a CI
#   machine) is built as root.

set -euo pipefail

VARNHOLT_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VARNHOLT_OWNER=$(stat -c %U "$VARNHOLT_SOURCE_DIR")

# Runs a command as root; only apt-get goes through here.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo > /dev/null; then
    sudo "$@"
  else
    echo "Needs root: $*" >&2
    echo "Run it as root (su -c '...') or install sudo, then run this script again." >&2
    return 1
  fi
}

# Runs a command as the owner of the checkout.
as_owner() {
  if [ "$(id -u)" -eq 0 ] && [ "$VARNHOLT_OWNER" != root ]; then
    runuser -u "$VARNHOLT_OWNER" -- "$@"
  else
    "$@"
  fi
}

# Says once, when root builds for a user, who does the building.
say_who_builds() {
  if [ "$(id -u)" -eq 0 ] && [ "$VARNHOLT_OWNER" != root ]; then
    echo "Running as root: packages are installed as root; building and running are done as" \
      "'$VARNHOLT_OWNER', who owns $VARNHOLT_SOURCE_DIR."
  fi
}

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2> /dev/null | grep -q "install ok installed"
}

# Installs those of the named packages that are missing (apt-get update first).
install_missing() {
  local missing=() p
  for p in "$@"; do
    is_installed "$p" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  as_root apt-get update
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

# The compiler cache, when present, as CMake launcher options. Files built
# with precompiled headers are cached only with this sloppiness. Paths under
# the checkout are taken relative to the build folder, so that the test build
# and the package's build (two folders, the same flags) share their objects.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros
export CCACHE_BASEDIR=$VARNHOLT_SOURCE_DIR CCACHE_NOHASHDIR=true
ccache_options() {
  if command -v ccache > /dev/null; then
    echo "-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"
  fi
}

# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations bound at start) as CMake options in the array debian_flags: the
# package is built with them, and so is the Release build the tests run, so
# that the tests run what the package ships. Without -g: the package's
# programs are stripped, and debug information only slows the build.
debian_build_flags() {
  local cppflags ldflags
  cppflags=$(dpkg-buildflags --get CPPFLAGS)
  ldflags=$(dpkg-buildflags --get LDFLAGS)
  debian_flags=(
    "-DCMAKE_C_FLAGS=$(DEB_CFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CFLAGS) $cppflags"
    "-DCMAKE_CXX_FLAGS=$(DEB_CXXFLAGS_MAINT_STRIP=-g dpkg-buildflags --get CXXFLAGS) $cppflags"
    "-DCMAKE_EXE_LINKER_FLAGS=$ldflags"
    "-DCMAKE_SHARED_LINKER_FLAGS=$ldflags"
  )
}
