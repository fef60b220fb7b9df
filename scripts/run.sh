#!/usr/bin/env bash
# Sets up, builds and starts the tool on the simulated board.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cd build/bin
exec ./varnholt-compression
