#!/usr/bin/env bash
# Times `varnholt process` over one minute of stereo 24 kHz noise against sox's
# mcompand with 16 bands on the same file, and prints both times, both
# real-time factors and their ratio. Each tool runs three times; the fastest
# run counts. Times are CPU seconds (user + system) of the whole process, as
# the machine may be shared and wall time would measure the neighbours too.
# A run over a 0.1-second file gives each program's fixed start-up cost
# (loading libraries, planning the FFT), so the script also prints the
# throughput of the processing itself, with that cost taken off.
# Usage: compare_process_with_sox.sh [folder holding varnholt]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-"$here/../../build/bin"}
fitting="$here/../../docs/example.HAC"
seconds=60
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 24000 -c 2 -b 16 "$work/noise.wav" synth "$seconds" whitenoise vol 0.3
sox -n -r 24000 -c 2 -b 16 "$work/short.wav" synth 0.1 whitenoise vol 0.3

# 16 bands split at 750, 1500, ..., 11250 Hz (the board's band edges), each
# with the same attack/decay and transfer curve.
band="0.005,0.1 6:-60,-60,-30,-40,0,-20 0"
args=("$band")
for k in $(seq 1 15); do
  args+=("$((750 * k))" "$band")
done

TIMEFORMAT='%U %S'
cpu() { { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'; }
fastest() {
  local best=""
  for _ in 1 2 3; do
    local t
    t=$(cpu "$@")
    best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  echo "$best"
}

"$bin/varnholt" process "$fitting" "$work/noise.wav" "$work/check.wav"  # fails loudly if it cannot run
sox_seconds=$(fastest sox "$work/noise.wav" "$work/sox.wav" mcompand "${args[@]}")
ours_seconds=$(fastest "$bin/varnholt" process "$fitting" "$work/noise.wav" "$work/ours.wav")
sox_start=$(fastest sox "$work/short.wav" "$work/sox-short.wav" mcompand "${args[@]}")
ours_start=$(fastest "$bin/varnholt" process "$fitting" "$work/short.wav" "$work/ours-short.wav")

awk -v s="$sox_seconds" -v o="$ours_seconds" -v ss="$sox_start" -v os="$ours_start" -v d="$seconds" '
function net(total, start) { return total - start > 0.001 ? total - start : 0.001 }
BEGIN {
  printf "whole run over %d s of stereo noise (CPU seconds, real-time factor):\n", d
  printf "  sox mcompand, 16 bands: %.3f s, %.0fx real time\n", s, d / s
  printf "  varnholt process:       %.3f s, %.0fx real time\n", o, d / o
  printf "  ratio sox / varnholt:   %.1f\n", s / o
  printf "start-up (0.1 s file): sox %.3f s, varnholt %.3f s\n", ss, os
  printf "processing alone (whole run minus start-up):\n"
  printf "  sox mcompand:           %.0fx real time\n", d / net(s, ss)
  printf "  varnholt process:       %.0fx real time\n", d / net(o, os)
  printf "  ratio sox / varnholt:   %.1f\n", net(s, ss) / net(o, os)
}'
