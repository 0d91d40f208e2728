#!/usr/bin/python3
# Runs "velsorn wall" on a sample drawing as a user would and checks the result with an
# independent DXF reader (ezdxf): a clean audit, the frame, the hourly wall outlines and the wall
# equal-time lines placed as plain entities (no result block left), and the picture written.
# Usage: check_wall.py --velsorn PROG --samples DIR --work DIR SAMPLE --select S --wall W
import argparse
import collections
import pathlib
import shutil
import subprocess
import sys

import ezdxf

a = argparse.ArgumentParser()
for name in ("--velsorn", "--samples", "--work", "--select", "--wall"):
    a.add_argument(name, required=True)
a.add_argument("sample")
args = a.parse_args()

work = pathlib.Path(args.work)
shutil.rmtree(work, ignore_errors=True)
work.mkdir(parents=True)
out, png = work / "wall.dxf", work / "wall.png"
cmd = [args.velsorn, "wall", str(pathlib.Path(args.samples) / args.sample), "-o", str(out), "--picture", str(png),
       "--select", args.select, "--wall", args.wall, "--wall-step", "60", "--interval", "1"]
r = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
problems = []
if r.returncode != 0:
    problems.append(f"exit {r.returncode}: {r.stderr.strip()}")
else:
    doc = ezdxf.readfile(out)
    audit = doc.audit()
    if audit.errors:
        problems.append(f"audit errors: {[str(e) for e in audit.errors][:3]}")
    left = [b.name for b in doc.blocks if b.name.upper().startswith("SORN_")]
    if left:
        problems.append(f"result blocks left unplaced: {left}")
    kinds = collections.Counter()
    for e in doc.modelspace():
        coloured = e.dxf.get("color", 256) != 256
        kinds[(e.dxf.layer, e.dxftype(), coloured)] += 1
    need = {
        ("SORN_HWAKU", "LINE", True): "frame lines",
        ("SORN_HEKIMEN", "LWPOLYLINE", False): "hourly wall outlines",
        ("SORN_HEKIMEN", "TEXT", False): "time labels",
        ("SORN_HEKIMEN", "LWPOLYLINE", True): "wall equal-time lines",
        ("SORN_HEKIMEN", "TEXT", True): "duration labels",
    }
    for key, what in need.items():
        if kinds[key] == 0:
            problems.append(f"no {what}")
    if not png.exists() or png.stat().st_size < 1000:
        problems.append("no picture")
    print(r.stdout.strip())
    print({f"{k[0]}/{k[1]}{'*' if k[2] else ''}": n for k, n in sorted(kinds.items())})
for p in problems:
    print("FAIL:", p)
sys.exit(1 if problems else 0)
