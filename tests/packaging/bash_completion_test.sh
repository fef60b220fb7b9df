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
expect() {
  local want=$1; shift
  COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _varnholt
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$*' offered '$got', expected '$want'"
    status=1
  fi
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
expect "--calibration --help" varnholt block FILE.HAC --
expect "--full-scale" varnholt process --f
exit $status
