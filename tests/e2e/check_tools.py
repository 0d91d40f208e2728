#!/usr/bin/python3
# The drawing tools' one-shot commands and a scripted session using all three, their files
# checked with an independent DXF reader (ezdxf).
# Usage: check_tools.py --velsorn PROG --samples DIR --work DIR --script SESSION.vscript
import argparse
import math
import pathlib
import shutil
import sys

import check_command as cc


def new_entities(before, after):
    old = {e.dxf.handle for e in before.modelspace()}
    return [e for e in after.modelspace() if e.dxf.handle not in old]


def boundary_lines(name, found):
    lines = [e for e in found if e.dxftype() == "LWPOLYLINE"]
    cc.check(len(lines) == 2, f"{name}: {len(lines)} boundary polylines")
    for e in lines:
        cc.check(e.closed, f"{name}: a boundary line is not closed")
        bulges = [b for *_, b in e.get_points("xyb") if b]
        cc.check(len(bulges) == 4 and all(abs(b - math.tan(math.pi / 8)) < 1e-9 for b in bulges),
                 f"{name}: corner bulges {bulges}")


def red_lines(name, found, count):
    lines = [e for e in found if e.dxftype() == "LINE"]
    cc.check(len(lines) == count, f"{name}: {len(lines)} lines, expected {count}")
    cc.check(all(e.dxf.color == 1 for e in lines), f"{name}: lines not red")


def one_shot(o):
    samples = pathlib.Path(o.samples)
    tower = cc.audited(samples / "tower_r2018.dxf")
    lshape = cc.audited(samples / "lshape_r12.dxf")
    jobs = [
        ("boundary", ["boundary", str(samples / "tower_r2018.dxf"), "--select", "layer=SITE"], 0, tower,
         lambda n, f: boundary_lines(n, f)),
        # The L-shaped sample's site is a single line: it encloses nothing.
        ("boundary-line", ["boundary", str(samples / "lshape_r12.dxf"), "--select", "layer=SITE"], 1, None, None),
        # The thick circle: 64 chords, their raised copies and the shared verticals.
        ("to-lines", ["to-lines", str(samples / "tower_r2018.dxf"), "--pick", "41"], 0, tower,
         lambda n, f: red_lines(n, f, 192)),
        ("to-lines-missing", ["to-lines", str(samples / "tower_r2018.dxf"), "--pick", "FFFF"], 1, None, None),
        ("outline", ["outline", str(samples / "lshape_r12.dxf"), "--select", "layer=BUILDING"], 0, lshape,
         lambda n, f: cc.check(len(f) == 1 and f[0].dxftype() == "LWPOLYLINE" and f[0].closed,
                               f"{n}: not one closed polyline: {[e.dxftype() for e in f]}")),
    ]
    for name, args, expected, source, verify in jobs:
        out_file = o.work / f"{name}.dxf"
        status, out, err = cc.run([o.velsorn, *args, "-o", str(out_file)], o.work)
        cc.check(status == expected, f"{name}: exit {status}, expected {expected}: {err.strip()}")
        if expected != 0:
            cc.check(not out_file.exists(), f"{name}: wrote a file although it failed")
            continue
        doc = cc.audited(out_file)
        if doc is not None and source is not None:
            verify(name, new_entities(source, doc))
    status, out, err = cc.run([o.velsorn, "to-lines", "x.dxf", "-o", "y.dxf"], o.work)
    cc.check(status == 2 and "--pick" in err, f"to-lines without --pick: exit {status}: {err!r}")


def session(o):
    folder = o.work / "session"
    folder.mkdir()
    (folder / "samples").symlink_to(pathlib.Path(o.samples).resolve())
    shutil.copy(o.script, folder)
    status, out, err = cc.run([o.velsorn, "script", pathlib.Path(o.script).name], folder)
    cc.check(status == 0, f"session: exit {status}: {err.strip()}")
    doc = cc.audited(folder / "tools.dxf")
    tower = cc.audited(pathlib.Path(o.samples) / "tower_r2018.dxf")
    if doc is None or tower is None:
        return
    found = new_entities(tower, doc)
    red_lines("session", found, 192)
    polylines = [e for e in found if e.dxftype() == "LWPOLYLINE"]
    # Two boundary lines, the two rectangles typed on the command line and their outline.
    cc.check(len(polylines) == 5, f"session: {len(polylines)} polylines")
    outline = [e for e in polylines if len(e) == 8 and not any(b for *_, b in e.get_points("xyb"))]
    cc.check(len(outline) == 1 and outline[0].closed, "session: no closed outline of eight corners")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velsorn", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    parser.add_argument("--script", required=True)
    o = parser.parse_args()
    shutil.rmtree(o.work, ignore_errors=True)
    o.work.mkdir(parents=True)
    one_shot(o)
    session(o)
    for p in cc.problems:
        print("FAIL:", p)
    print("ok" if not cc.problems else f"{len(cc.problems)} problem(s)")
    return 1 if cc.problems else 0


if __name__ == "__main__":
    sys.exit(main())
