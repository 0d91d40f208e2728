#!/usr/bin/env python3
# Large drawings for whole-command timings: many separate boxes of LINEs, and one closed
# polyline with many vertices; written as plain DXF text into a folder outside the checkout.
import math
import sys
import tempfile
from pathlib import Path

HEADER = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
FOOTER = "0\nENDSEC\n0\nEOF\n"


def line(out, x1, y1, x2, y2, height):
    out.write(f"0\nLINE\n8\nBUILDING\n39\n{height}\n10\n{x1}\n20\n{y1}\n30\n0\n11\n{x2}\n21\n{y2}\n31\n0\n")


def boxes(path, lines):
    """lines/4 boxes of 1 m, about 3 m apart on a square grid (each moved by up to 0.5 m so that
    their sides do not line up), 10 m high."""
    count = lines // 4
    side = max(1, math.isqrt(count - 1) + 1)
    with open(path, "w") as out:
        out.write(HEADER)
        for i in range(count):
            x, y = (i % side) * 3000 + (i * 7919) % 500, (i // side) * 3000 + (i * 104729) % 500
            line(out, x, y, x + 1000, y, 10000)
            line(out, x + 1000, y, x + 1000, y + 1000, 10000)
            line(out, x + 1000, y + 1000, x, y + 1000, 10000)
            line(out, x, y + 1000, x, y, 10000)
        out.write(FOOTER)


def polygon(path, vertices):
    """A closed star-like polyline of 50 m radius (radius alternates by 2 %), 10 m high."""
    with open(path, "w") as out:
        out.write(HEADER)
        out.write(f"0\nLWPOLYLINE\n8\nBUILDING\n90\n{vertices}\n70\n1\n39\n10000\n")
        for i in range(vertices):
            a = 2 * math.pi * i / vertices
            r = 50000 * (1.0 if i % 2 == 0 else 0.98)
            out.write(f"10\n{r * math.cos(a):.4f}\n20\n{r * math.sin(a):.4f}\n")
        out.write(FOOTER)


def main():
    folder = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(tempfile.gettempdir()) / "velsorn-large"
    folder.mkdir(parents=True, exist_ok=True)
    for n, name in ((100_000, "lines_100k"), (1_000_000, "lines_1m")):
        boxes(folder / f"{name}.dxf", n)
    for n, name in ((10_000, "poly_10k"), (50_000, "poly_50k"), (100_000, "poly_100k"), (1_000_000, "poly_1m")):
        polygon(folder / f"{name}.dxf", n)
    print(folder)


if __name__ == "__main__":
    main()
