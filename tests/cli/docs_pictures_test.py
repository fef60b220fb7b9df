#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The README's pictures made by the command line are those the build makes.

Runs scripts/docs-pictures.sh into a temporary folder and compares, per
picture, its size in pixels and the figures it is drawn from (the parameter
block, verify's CSV, the test box's CSV) with those kept in docs/. Pixels
are not compared: fonts differ between machines, the figures do not. Numbers
are compared to a hundredth (the figures' printed precision) or a part in
10^4, whichever is looser.

Usage: docs_pictures_test.py SCRIPT BIN_DIR DOCS_DIR
"""
import math
import re
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

PICTURES = {
    "plot-example.png": "plot-example.txt",
    "verify-example.png": "verify-example.csv",
    "testbox-sheet.png": "testbox-sheet.csv",
}
TOKEN = re.compile(r"[^,\s]+")


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG file")
    return struct.unpack(">II", head[16:24])


def number(token):
    """The token's value, a float word in hex as the float it holds; None for text."""
    if token.startswith("0x") and len(token) == 10:
        return struct.unpack(">f", bytes.fromhex(token[2:]))[0]
    try:
        return float(token)
    except ValueError:
        return None


def same(kept, made):
    a, b = number(kept), number(made)
    if a is None or b is None:
        return kept == made
    if math.isnan(a) or math.isnan(b):
        return math.isnan(a) and math.isnan(b)
    return abs(a - b) <= max(0.011, 1e-4 * max(abs(a), abs(b)))


def differences(kept_path, made_path):
    """The first line that differs, or None."""
    kept = Path(kept_path).read_text().splitlines()
    made = Path(made_path).read_text().splitlines()
    for number_of_line, (old, new) in enumerate(zip(kept, made), start=1):
        old_tokens, new_tokens = TOKEN.findall(old), TOKEN.findall(new)
        if len(old_tokens) != len(new_tokens) or not all(map(same, old_tokens, new_tokens)):
            return f"line {number_of_line}: kept {old!r}, made now {new!r}"
    if len(kept) != len(made):
        return f"{len(kept)} lines kept, {len(made)} made now"
    return None


def main():
    script, bin_dir, docs = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    stale = []
    with tempfile.TemporaryDirectory(prefix="varnholt-pictures-test.") as folder:
        subprocess.run([script, bin_dir, folder], check=True, stdout=subprocess.DEVNULL)
        fresh = Path(folder)
        for picture, figures in PICTURES.items():
            kept_picture, kept_figures = docs / picture, docs / "picture-figures" / figures
            if not kept_picture.exists() or not kept_figures.exists():
                stale.append(f"{picture}: {kept_picture} or {kept_figures} is missing")
                continue
            if png_size(kept_picture) != png_size(fresh / picture):
                stale.append(f"{picture}: {png_size(kept_picture)} pixels kept, {png_size(fresh / picture)} made now")
            why = differences(kept_figures, fresh / "picture-figures" / figures)
            if why:
                stale.append(f"{picture}: its figures differ, {why}")
    for line in stale:
        print(f"stale: {line}", file=sys.stderr)
    if stale:
        print("Draw them afresh with scripts/docs-pictures.sh (after building varnholt) and commit them.",
              file=sys.stderr)
        return 1
    print("The pictures in docs/ are those the build makes.")
    return 0


if __name__ == "__main__":
    sys.exit(main())
