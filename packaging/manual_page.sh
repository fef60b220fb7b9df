#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes a manual page from its Markdown text with pandoc.
# Usage: manual_page.sh IN.md OUT.1 VERSION [VARNHOLT]
# With VARNHOLT (the built command line), the line @COMMANDS@ becomes one
# section per command that `VARNHOLT --help` lists, holding that command's own
# --help text, so the page cannot drift from the program.
set -euo pipefail
in=$1 out=$2 version=$3 varnholt=${4:-}

markdown=$(mktemp)
trap 'rm -f "$markdown"' EXIT

if [ -n "$varnholt" ]; then
  commands=$("$varnholt" --help | sed -n '/^Commands:$/,/^$/ s/^  \([a-z][a-z-]*\).*/\1/p')
  [ -n "$commands" ] || { echo "manual_page.sh: no commands in '$varnholt --help'" >&2; exit 1; }
  sections=$(mktemp)
  trap 'rm -f "$markdown" "$sections"' EXIT
  for command in $commands; do
    printf '## %s\n\n```\n%s\n```\n\n' "$command" "$("$varnholt" "$command" --help)" >> "$sections"
  done
  awk -v sections="$sections" '
    $0 == "@COMMANDS@" { while ((getline line < sections) > 0) print line; next }
    { print }' "$in" > "$markdown"
else
  cp "$in" "$markdown"
fi

pandoc --standalone --from markdown-smart --to man \
  --metadata footer="varnholt-compression $version" "$markdown" --output "$out"
