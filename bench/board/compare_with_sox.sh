#!/usr/bin/env bash
# Times a 16-band compressor over one minute of stereo 24 kHz noise: sox's
# mcompand against our engine (board_file_bench), and prints both and the
# ratio. Usage: compare_with_sox.sh [folder holding board_file_bench]
set -euo pipefail
bin=${1:-"$(dirname "$0")/../../build/bin"}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 24000 -c 2 -b 16 "$work/noise.wav" synth 60 pinknoise vol 0.3

# 16 bands split at 750, 1500, ..., 11250 Hz (the engine's band edges), each
# with the same attack/decay and transfer curve.
band="0.005,0.1 6:-60,-60,-30,-40,0,-20 0"
args=("$band")
for k in $(seq 1 15); do
  args+=("$((750 * k))" "$band")
done

# CPU seconds (user + system) of each whole run: the machine may be shared,
# so wall time would measure the neighbours too.
TIMEFORMAT='%U %S'
cpu() { { time "$@" > /dev/null 2>&1; } 2>&1 | awk '{ print $1 + $2 }'; }

sox_seconds=$(cpu sox "$work/noise.wav" "$work/sox.wav" mcompand "${args[@]}")
ours_seconds=$(cpu "$bin/board_file_bench" "$work/noise.wav" "$work/ours.wav")

printf 'sox mcompand, 16 bands: %.3f s CPU\n' "$sox_seconds"
printf 'engine, 16 bands:       %.3f s CPU\n' "$ours_seconds"
awk -v s="$sox_seconds" -v o="$ours_seconds" 'BEGIN { printf "ratio sox / engine:     %.1f\n", s / o }'
