#!/usr/bin/python3
# Runs "velsorn sky" on a sample drawing as a user would: four points 5 m outside the building's
# plan extent (read with an independent DXF reader), the list and the JSON forms, and a
# comparison with a conforming building.
# Usage: check_sky.py --velsorn PROG --samples DIR SAMPLE LAYER
import argparse
import json
import pathlib
import subprocess
import sys

import ezdxf
from ezdxf import bbox


def run(args):
    result = subprocess.run(args, capture_output=True, text=True, timeout=300)
    return result.returncode, result.stdout, result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velsorn", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("sample")
    parser.add_argument("layer")
    a = parser.parse_args()
    drawing = pathlib.Path(a.samples) / a.sample
    doc = ezdxf.readfile(str(drawing))
    box = bbox.extents(e for e in doc.modelspace() if e.dxf.layer == a.layer)
    x0, y0, x1, y1 = box.extmin.x - 5000, box.extmin.y - 5000, box.extmax.x + 5000, box.extmax.y + 5000
    points = ";".join(f"{x:.0f},{y:.0f}" for x, y in [(x0, y0), ((x0 + x1) / 2, y0), (x1, (y0 + y1) / 2), (x0, y1)])
    base = [a.velsorn, "sky", str(drawing), "--points", points, "--select", f"layer={a.layer}"]
    problems = []

    status, out, err = run(base)
    lines = out.splitlines()
    if status != 0:
        problems.append(f"list: status {status}: {err}")
    elif len(lines) != 5 or lines[0].split("\t")[5:8] != ["計画", "適合", "AREA"]:
        problems.append(f"list: unexpected output:\n{out}")

    status, out, err = run(base + ["--json"])
    rows = json.loads(out) if status == 0 else []
    if status != 0 or len(rows) != 4:
        problems.append(f"json: status {status}, {len(rows)} rows: {err}")
    for row in rows:
        for key in ("planned", "conforming", "area"):
            if not isinstance(row[key], (int, float)) or not 0 < row[key] <= 100:
                problems.append(f"json: point {row['number']}: {key} = {row[key]} ({row['status']})")

    status, out, err = run(base + ["--json", "--conforming-select", f"layer={a.layer}"])
    rows = json.loads(out) if status == 0 else []
    for row in rows:
        # The same building as its own envelope: inscribed against pushed-out triangles.
        if row["verdict"] not in ("適合", "不適合") or row["conforming_building"] != row["conforming"]:
            problems.append(f"comparison: point {row['number']}: {row}")
    if status != 0 or len(rows) != 4:
        problems.append(f"comparison: status {status}: {err}")

    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
