#!/usr/bin/python3
# Runs "velsorn sky-check" on a copy of the box sample with a site drawn round it, as a user
# would: the verdicts and exit statuses, the points along the road's far side, the conforming
# buildings on their layers (read back with an independent DXF reader: audited, closed), the
# marks, the book, and the inputs that cannot be checked.
# Usage: check_sky_check.py --velsorn PROG --drawing BOX_SITE.dxf --samples DIR --work DIR
import argparse
import json
import pathlib
import subprocess
import sys

import ezdxf


def run(args):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300)
    return result.returncode, result.stdout, result.stderr


def closure(faces):
    """Sum of the faces' area vectors over their total area: 0 for a closed outward surface."""
    total = [0.0, 0.0, 0.0]
    size = 0.0
    for f in faces:
        a, b, c = f[0], f[1], f[2]
        u, v = b - a, c - a
        n = u.cross(v)
        total = [total[0] + n.x, total[1] + n.y, total[2] + n.z]
        size += n.magnitude
    return sum(abs(t) for t in total) / size if size else 1.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velsorn", required=True)
    parser.add_argument("--drawing", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    work = pathlib.Path(a.work)
    work.mkdir(parents=True, exist_ok=True)
    out, book = work / "box-check.dxf", work / "box-check.pdf"
    base = [a.velsorn, "sky-check", a.drawing, "--site", "layer=SITE", "-o", str(out)]
    problems = []

    # The 10 m box stands 1 m from a 4 m road: the road's limit fails, the others hold.
    status, text, err = run(base + ["--zone", "mid-rise-1", "--road", "1:4", "--json", "--picture", str(book)])
    result = json.loads(text) if text.startswith("{") else {}
    if status != 3 or result.get("complies") is not False:
        problems.append(f"failing box: status {status}, {result.get('complies')}: {err}")
    limits = {l["limit"]: l for l in result.get("limits", [])}
    if set(limits) != {"road", "neighbour", "north"} or limits["road"]["complies"] or not limits["neighbour"]["complies"]:
        problems.append(f"failing box: limits {limits}")
    points = result.get("points", [])
    road = [p for p in points if p["limit"] == "road"]
    # 12 m of frontage at most 2 m apart: 7 points on the far side, 5 m south of the site edge.
    expected = [(-1000 + 2000 * k, -5000) for k in range(7)]
    if [(round(p["x"]), round(p["y"])) for p in road] != expected:
        problems.append(f"road points: {[(p['x'], p['y']) for p in road]}")
    for p in points:
        if p["plane_m"] != 0 or not all(isinstance(p[k], (int, float)) for k in ("planned", "conforming")):
            problems.append(f"point {p['name']}: {p}")
        elif p["complies"] != (p["planned"] >= p["conforming"]):
            problems.append(f"point {p['name']}: verdict against its figures: {p}")

    if out.exists():
        doc = ezdxf.readfile(str(out))
        auditor = doc.audit()
        if auditor.has_errors:
            problems.append(f"{out}: audit: {[str(e.message) for e in auditor.errors]}")
        msp = doc.modelspace()
        for layer in ("SORN_TEKIGOU_DOURO", "SORN_TEKIGOU_RINCHI", "SORN_TEKIGOU_KITA"):
            faces = [[e[i] for i in range(4)] for e in msp.query(f'3DFACE[layer=="{layer}"]')]
            if not faces or closure(faces) > 1e-6:
                problems.append(f"{layer}: {len(faces)} faces, closure {closure(faces) if faces else None}")
        marks = msp.query('CIRCLE[layer=="SORN_SOKUTEITEN"]')
        names = {e.dxf.text for e in msp.query('TEXT[layer=="SORN_SOKUTEITEN"]')}
        if len(marks) != len(points) or names != {p["name"] for p in points}:
            problems.append(f"marks: {len(marks)} circles, names {sorted(names)}")
    else:
        problems.append(f"{out} was not written")
    if not book.exists() or not book.read_bytes().startswith(b"%PDF"):
        problems.append(f"{book} was not written")

    # Across a 12 m road the box complies everywhere.
    status, text, err = run(base + ["--zone", "mid-rise-1", "--road", "1:12"])
    if status != 0 or "天空率: 適合" not in text:
        problems.append(f"complying box: status {status}: {text[-300:]} {err}")

    lshape = str(pathlib.Path(a.samples) / "lshape_r12.dxf")
    for args, want_status, says in [
        (base + ["--zone", "mid-rise-1", "--limits", "road"], 1, "道路の辺がありません"),
        (base + ["--zone", "mid-rise-1", "--road", "1:0"], 1, "幅員は 0 m より大きい値"),
        (base + ["--zone", "mid-rise-1", "--road", "7:6"], 1, "敷地に辺 7 はありません"),
        (base + ["--zone", "mid-rise-1", "--road", "1:6", "--height", "8"], 1, "絶対高さ"),
        ([a.velsorn, "sky-check", lshape, "--site", "layer=SITE", "-o", str(work / "l.dxf"), "--zone", "commercial"],
         1, "--site"),
        (base + ["--road", "1:6"], 2, "--zone"),
        (base[:3] + ["-o", str(out), "--zone", "commercial"], 2, "--site layer=NAME"),
        (base + ["--zone", "downtown"], 2, "no zone"),
        (base + ["--slope", "road:-1"], 2, "above 0"),
    ]:
        status, text, err = run(args)
        if status != want_status or says not in err:
            problems.append(f"{args[3:]}: status {status} (want {want_status}), {err.strip()}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
