#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a fuzzer for a bounded time from a seed corpus.
# Usage: run_fuzzer.sh <fuzzer binary> [seconds, default 60] [seed folder, default
# fuzz/corpus (the .HAC seeds); "none" starts from nothing]
# Works on a copy of the corpus in a temporary folder, so nothing is written
# into the repository; fails when the fuzzer finds a crash, a leak or a broken
# invariant, and then prints the input that caused it.
set -euo pipefail

binary=${1:?usage: run_fuzzer.sh <fuzzer binary> [seconds] [seed folder]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
seeds=${3:-$here/corpus}
name=$(basename "$binary")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
if [ "$seeds" != none ]; then cp "$seeds"/* "$work/corpus/"; fi

status=0
# The outer timeout only guards against a fuzzer that ignores its own limit.
timeout --kill-after=10 $((seconds + 60)) "$binary" \
  -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=1024 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" || status=$?

if [ "$status" -ne 0 ]; then
  echo "$name failed with status $status" >&2
  for artifact in "$work"/artifacts/*; do
    [ -e "$artifact" ] || continue
    echo "== $(basename "$artifact")" >&2
    od -A d -c "$artifact" | head -n 40 >&2
  done
  exit 1
fi
echo "$name: no failure in ${seconds} s"
