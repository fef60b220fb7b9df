#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws afresh, from a build, the README's pictures that the command line
# makes: docs/plot-example.png, docs/verify-example.png and
# docs/testbox-sheet.png, each with the figures it is drawn from in
# docs/picture-figures/ (the parameter block, verify's CSV, the test box's
# CSV). The pictures test compares those figures and the pictures' sizes with
# a run into a temporary folder, so a picture the build no longer makes fails.
#
# Usage: scripts/docs-pictures.sh [BIN_DIR [OUT_DIR]]
#   BIN_DIR  where varnholt and its helpers are (default build/bin)
#   OUT_DIR  where the pictures go, their figures in OUT_DIR/picture-figures
#            (default docs)
set -euo pipefail

source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bin=$(cd "${1:-$source_dir/build/bin}" && pwd)
mkdir -p "${2:-$source_dir/docs}/picture-figures"
out=$(cd "${2:-$source_dir/docs}" && pwd)
varnholt=$bin/varnholt
if [ ! -x "$varnholt" ]; then
  echo "docs-pictures.sh: no varnholt in $bin (build it: cmake --build build --target varnholt)" >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/varnholt-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/picture-figures"
# The fitting is named as the pictures' titles show it, without a temporary folder.
cd "$work"

# The example fitting's curves.
"$varnholt" block "$source_dir/docs/example.HAC" > "$work/picture-figures/plot-example.txt"
"$varnholt" plot "$source_dir/docs/example.HAC" -o "$work/plot-example.png"

# A FIG6 fitting of the example audiogram; its warnings (targets beyond the
# board) shown only when it fails.
fitting=example-fit.HAC
if ! "$varnholt" fit "$source_dir/docs/example-audiogram.csv" -o "$fitting" > fit.log 2>&1; then
  cat fit.log >&2
  exit 1
fi
"$varnholt" verify "$fitting" --audiogram "$source_dir/docs/example-audiogram.csv" \
  -o "$work/verify-example.png" --format csv > "$work/picture-figures/verify-example.csv"
"$varnholt" testbox "$fitting" --device engine -o "$work/testbox-sheet.png" --format csv \
  > "$work/picture-figures/testbox-sheet.csv"

# Only a whole set replaces the old one.
for name in plot-example.png verify-example.png testbox-sheet.png \
  picture-figures/plot-example.txt picture-figures/verify-example.csv picture-figures/testbox-sheet.csv; do
  mv -f "$work/$name" "$out/$name"
done
echo "Drawn in $out: plot-example.png, verify-example.png, testbox-sheet.png (figures in picture-figures/)"
