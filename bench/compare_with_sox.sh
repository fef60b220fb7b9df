#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times a 16-band compressor over one minute of stereo 24 kHz noise: sox's
# mcompand, the board's engine alone (board_file_bench) and `varnholt process`
# with an example fitting, on the same file; prints each time, its real-time
# factor and the ratios to sox. Each runs three times and the fastest run
# counts. Times are CPU seconds (user + system) of the whole process, since the
# machine may be shared and wall time would measure the neighbours too. A run
# over a 0.1-second file gives each program's fixed start-up cost, so the
# throughput of the processing itself is printed too. A last line gives the
# engine's ratios: to sox, and to one 128-point FFT pair per ear (the CPU time
# of a stereo block of moving noise in board_engine_bench against that
# baseline, in the same run).
# Usage: compare_with_sox.sh [folder holding the built programs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-"$here/../build/bin"}
fitting="$here/../docs/example.HAC"
seconds=60
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sox -n -r 24000 -c 2 -b 16 "$work/noise.wav" synth "$seconds" pinknoise vol 0.3
sox -n -r 24000 -c 2 -b 16 "$work/short.wav" synth 0.1 pinknoise vol 0.3

# 16 bands split at 750, 1500, ..., 11250 Hz (the board's band edges), each
# with the same attack/decay and transfer curve.
band="0.005,0.1 6:-60,-60,-30,-40,0,-20 0"
sox_args=("$band")
for k in $(seq 1 15); do
  sox_args+=("$((750 * k))" "$band")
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

# Fail loudly before timing anything if a program cannot run.
"$bin/board_file_bench" "$work/noise.wav" "$work/check.wav" > /dev/null
"$bin/varnholt" process "$fitting" "$work/noise.wav" "$work/check.wav"

run_sox() { sox "$1" "$2" mcompand "${sox_args[@]}"; }
run_engine() { "$bin/board_file_bench" "$1" "$2"; }
run_process() { "$bin/varnholt" process "$fitting" "$1" "$2"; }

report() {  # name, whole-run seconds, start-up seconds, sox's whole and start-up seconds
  awk -v n="$1" -v t="$2" -v st="$3" -v s="$4" -v ss="$5" -v d="$seconds" '
  function net(total, start) { return total - start > 0.001 ? total - start : 0.001 }
  BEGIN {
    printf "%-24s %7.3f s  %6.0fx real time  (processing alone %6.0fx)  sox / this: %5.1f (alone %5.1f)\n",
      n, t, d / t, d / net(t, st), s / t, net(s, ss) / net(t, st)
  }'
}

sox_whole=$(fastest run_sox "$work/noise.wav" "$work/out.wav")
sox_start=$(fastest run_sox "$work/short.wav" "$work/out-short.wav")
echo "CPU seconds over $seconds s of stereo pink noise at 24 kHz, fastest of three runs:"
report "sox mcompand, 16 bands" "$sox_whole" "$sox_start" "$sox_whole" "$sox_start"
for tool in engine process; do
  whole=$(fastest "run_$tool" "$work/noise.wav" "$work/out.wav")
  start=$(fastest "run_$tool" "$work/short.wav" "$work/out-short.wav")
  name=$([ "$tool" = engine ] && echo "board engine alone" || echo "varnholt process")
  report "$name" "$whole" "$start" "$sox_whole" "$sox_start"
  if [ "$tool" = engine ]; then engine_whole=$whole engine_start=$start; fi
done

fft_pairs=$("$bin/board_engine_bench" --benchmark_filter='FftPairPerEarBaseline|EngineStereoNoise' \
  --benchmark_format=csv 2> /dev/null |
  awk -F, '/FftPairPerEarBaseline/ { f = $4 } /EngineStereoNoise/ { e = $4 } END { printf "%.1f", e / f }')
awk -v t="$engine_whole" -v st="$engine_start" -v s="$sox_whole" -v ss="$sox_start" -v f="$fft_pairs" '
function net(total, start) { return total - start > 0.001 ? total - start : 0.001 }
BEGIN {
  printf "engine: %.1f times as fast as sox (processing alone %.1f); a stereo block costs %s FFT pairs per ear\n",
    s / t, net(s, ss) / net(t, st), f
}'
