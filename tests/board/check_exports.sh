#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The library must export exactly the seven VH_ functions.
set -euo pipefail
actual=$(nm -D --defined-only "$1" | awk '$2 ~ /^[TDBRVW]$/ {print $3}' | sort)
expected=$(printf '%s\n' VH_Close VH_DLLVer VH_DSPFuncRx VH_DSPFuncTx VH_GetIntArray VH_Initialize VH_PutIntArray)
if [ "$actual" != "$expected" ]; then
  echo "exported symbols differ:"; diff <(echo "$expected") <(echo "$actual") || true
  exit 1
fi
