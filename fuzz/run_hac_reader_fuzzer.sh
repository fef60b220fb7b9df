#!/usr/bin/env bash
# Runs the configuration reader fuzzer for a bounded time from the seed corpus.
# Usage: run_hac_reader_fuzzer.sh <fuzzer binary> [seconds, default 60]
# Works on a copy of the corpus in a temporary folder, so nothing is written
# into the repository; fails when the fuzzer finds a crash, a leak or a broken
# invariant, and then prints the input that caused it.
set -euo pipefail

binary=${1:?usage: run_hac_reader_fuzzer.sh <fuzzer binary> [seconds]}
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
cp "$here"/corpus/* "$work/corpus/"

status=0
# The outer timeout only guards against a fuzzer that ignores its own limit.
timeout --kill-after=10 $((seconds + 60)) "$binary" \
  -max_total_time="$seconds" -max_len=16384 -rss_limit_mb=1024 -timeout=10 \
  -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" || status=$?

if [ "$status" -ne 0 ]; then
  echo "hac_reader_fuzzer failed with status $status" >&2
  for artifact in "$work"/artifacts/*; do
    [ -e "$artifact" ] || continue
    echo "== $(basename "$artifact")" >&2
    od -A d -c "$artifact" | head -n 40 >&2
  done
  exit 1
fi
echo "hac_reader_fuzzer: no failure in ${seconds} s"
