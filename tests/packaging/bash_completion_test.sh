#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Completes a table of command lines with the installed-to-be completion
# script and the built varnholt, and compares the offers.
# Usage: bash_completion_test.sh COMPLETION_SCRIPT VARNHOLT_FOLDER
set -uo pipefail
completion=$1
PATH=$2:$PATH
source /usr/share/bash-completion/bash_completion || { echo "bash-completion is not installed"; exit 1; }
source "$completion"

status=0
complete_line() {
  COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _varnholt
  got="${COMPREPLY[*]}"
}

# The offers are exactly `want`.
expect() {
  local want=$1; shift
  complete_line "$@"
  [ "$got" = "$want" ] || { echo "FAIL: '$*' offered '$got', expected '$want'"; status=1; }
}

# The offers include each word of `want`.
expect_some() {
  local want=$1 word; shift
  complete_line "$@"
  for word in $want; do
    [[ " $got " == *" $word "* ]] || { echo "FAIL: '$*' offered '$got', without '$word'"; status=1; }
  done
}

commands=$(varnholt --help | sed -n '/^Commands:$/,/^$/ s/^  \([a-z][a-z-]*\).*/\1/p' | xargs)
[ -n "$commands" ] || { echo "FAIL: no commands in varnholt --help"; exit 1; }
for required in block plot process help; do
  [[ " $commands " == *" $required "* ]] || { echo "FAIL: '$required' missing from '$commands'"; status=1; }
done

expect "$commands" varnholt ""
expect "$commands" varnholt help ""
expect "$(printf '%s\n' $commands | grep '^p' | xargs)" varnholt p
expect "--help --version" varnholt --
expect_some "--calibration --help" varnholt block FILE.HAC --
expect "--full-scale" varnholt process --f
exit $status
