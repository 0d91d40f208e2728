#!/usr/bin/python3
# Runs "velsorn sky-maps" on a sample drawing as a user would: four points 5 m outside the
# building's plan extent, their maps in a row with both tables and a PNG picture. The DXF is read
# back and audited by an independent reader; each map's factor, by the triangles and by AREA, is
# the one "velsorn sky" lists.
# Usage: check_sky_maps.py --velsorn PROG --samples DIR --work DIR SAMPLE LAYER
import argparse
import json
import pathlib
import re
import subprocess
import sys

import ezdxf
from ezdxf import bbox


def run(args):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300)
    return result.returncode, result.stdout, result.stderr


def plain(text):
    # Drawings of older versions keep characters beyond their code page as \U+XXXX.
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), text)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velsorn", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("sample")
    parser.add_argument("layer")
    a = parser.parse_args()
    work = pathlib.Path(a.work)
    work.mkdir(parents=True, exist_ok=True)
    drawing = pathlib.Path(a.samples) / a.sample
    doc = ezdxf.readfile(str(drawing))
    box = bbox.extents(e for e in doc.modelspace() if e.dxf.layer == a.layer)
    x0, y0, x1, y1 = box.extmin.x - 5000, box.extmin.y - 5000, box.extmax.x + 5000, box.extmax.y + 5000
    points = ";".join(f"{x:.0f},{y:.0f}" for x, y in [(x0, y0), ((x0 + x1) / 2, y0), (x1, (y0 + y1) / 2), (x0, y1)])
    select = ["--select", f"layer={a.layer}"]
    out, picture = work / "maps.dxf", work / "maps.png"
    at = f"{x0:.0f},{y0 - 60000:.0f}"
    problems = []

    status, _, err = run([a.velsorn, "sky-maps", str(drawing), "-o", str(out), "--points", points, "--at", at,
                          "--tables", "--picture", str(picture)] + select)
    if status != 0:
        print(f"sky-maps: status {status}: {err}")
        return 1
    status, listed, err = run([a.velsorn, "sky", str(drawing), "--points", points, "--json"] + select)
    rows = json.loads(listed) if status == 0 else []

    result = ezdxf.readfile(str(out))
    auditor = result.audit()
    if auditor.has_errors:
        problems.append(f"audit: {[str(e.message) for e in auditor.errors]}")
    msp = result.modelspace()
    centres = [(round(c.dxf.center.x), round(c.dxf.center.y)) for c in msp.query("CIRCLE")
               if c.dxf.layer == "SORN_TENKU" and abs(c.dxf.radius - 20000) < 1e-6]
    if len(centres) != 4 or len({y for _, y in centres}) != 1:
        problems.append(f"map circles: {centres}")
    texts = [plain(t.dxf.text) for t in msp.query("TEXT")]
    for row in rows:
        if row["planned"] is None:
            problems.append(f"point {row['number']} not measured: {row['status']}")
        elif f"天空率 = {row['planned']:.3f}%" not in texts:
            problems.append(f"point {row['number']}: no map text for {row['planned']:.3f}%")
    for title, layer in (("三斜面積合計", "SORN_TSANSYA"), ("建物位置確認表", "SORN_TTATEITI")):
        found = [t for t in msp.query("TEXT") if plain(t.dxf.text) == title and t.dxf.layer == layer]
        if len(found) != 4:
            problems.append(f"{title}: {len(found)} tables")
    left = [b.name for b in result.blocks if b.name.startswith("TENKU_")]
    if left:
        problems.append(f"block definitions left: {left}")
    if not picture.exists() or picture.stat().st_size < 1000:
        problems.append("no picture")

    # The book: the list, then one page per point; a point without sky is named, not left blank.
    centre = f"{(x0 + x1) / 2:.0f},{(y0 + y1) / 2:.0f}"
    book = work / "maps.pdf"
    status, _, err = run([a.velsorn, "sky-maps", str(drawing), "-o", str(work / "book.dxf"), "--points",
                          points + ";" + centre, "--at", at, "--tables", "--picture", str(book)] + select)
    if status != 0:
        problems.append(f"book: status {status}: {err}")
    else:
        pages = len(re.findall(rb"/Type\s*/Page[^s]", book.read_bytes()))
        if pages != 6:
            problems.append(f"book: {pages} pages for 5 points")
        _, listed, _ = run([a.velsorn, "sky", str(drawing), "--points", centre, "--json"] + select)
        if json.loads(listed)[0]["planned"] is None and "point 5 (" not in err:
            problems.append(f"book: the point without sky is not named: {err}")

    # The AREA maps print the figures of the list's AREA column, to the last digit.
    area_out = work / "area.dxf"
    status, _, err = run([a.velsorn, "sky-maps", str(drawing), "-o", str(area_out), "--points", points, "--at", at,
                          "--method", "area"] + select)
    if status != 0:
        problems.append(f"area maps: status {status}: {err}")
    else:
        area_texts = [plain(t.dxf.text) for t in ezdxf.readfile(str(area_out)).modelspace().query("TEXT")]
        for row in rows:
            if row["area"] is not None and f"天空率 = {row['area']:.3f}%" not in area_texts:
                problems.append(f"point {row['number']}: no AREA map text for {row['area']:.3f}%")

    status, _, err = run([a.velsorn, "sky-maps", str(drawing), "-o", str(out), "--points", points,
                          "--method", "area", "--tables"] + select)
    if status != 2 or "--at" not in err:
        problems.append(f"usage error expected for a missing --at: {status} {err}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
