#!/usr/bin/python3
# Runs "velsorn points" as a user would on a sample drawing: the printed grid (TSV and JSON), the
# table block written into the drawing (read back by ezdxf), and the errors of bad point input.
# Usage: check_points.py --velsorn PROG --samples DIR --work DIR SAMPLE LAYER
import argparse
import json
import pathlib
import re
import shutil
import subprocess
import sys

problems = []


def check(condition, text):
    if not condition:
        problems.append(text)
    return condition


def run(args, cwd):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout, result.stderr


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velsorn", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("sample")
    parser.add_argument("layer")
    a = parser.parse_args()
    work = pathlib.Path(a.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    sample = pathlib.Path(a.samples) / a.sample

    import ezdxf
    from ezdxf import bbox

    box = bbox.extents(ezdxf.readfile(str(sample)).modelspace().query(f'*[layer=="{a.layer}"]'))
    x0, y0, x1, y1 = box.extmin.x, box.extmin.y, box.extmax.x, box.extmax.y
    # Five points 10 m north of the building across its width, one repeated, and one 5 m north.
    points = [(x0 + (x1 - x0) * k / 4, y1 + 10000) for k in range(5)]
    points += [points[2], ((x0 + x1) / 2 + 0.5, y1 + 5000)]
    points_text = ";".join(f"{x:.3f},{y:.3f}" for x, y in points)
    base = [a.velsorn, "points", str(sample), "--select", f"layer={a.layer}", "--points", points_text]

    out = work / "points.dxf"
    place = (x1 + 20000, y0)
    code, stdout, stderr = run(base + ["-o", str(out), "--place", f"{place[0]},{place[1]}"], work)
    check(code == 0, f"points -o: exit {code}: {stderr}")
    rows = [line.split("\t") for line in stdout.splitlines()]
    check(rows and rows[0][0] == "番号" and len(rows[0]) == 11, f"header: {rows[:1]}")
    check(len(rows) == 1 + 6, f"rows: {len(rows) - 1}, expected 6 (the repeated point once)")
    totals = [r[4] for r in rows[1:]]
    check(all(t.endswith('"') for t in totals), f"totals: {totals}")
    check(any(t != "00:00'00\"" for t in totals), f"no point north of the building in shadow: {totals}")
    check(f"wrote {out}" in stderr, f"written file not reported: {stderr}")

    doc = ezdxf.readfile(str(out))
    auditor = doc.audit()
    check(not auditor.has_errors, "audit errors: " + "; ".join(str(e.message) for e in auditor.errors))
    # Drawings whose code page lacks a character keep it as a \U+XXXX escape.
    texts = [re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), e.dxf.text)
             for e in doc.modelspace().query('TEXT[layer=="SORN_NINI"]')]
    check(len(texts) == 7, f"table texts: {len(texts)}, expected 6 rows and the footer")
    check("測定面の高さ= 0.0 メートル /評価時間= 30 秒" in texts, f"footer missing: {texts}")
    for r in rows[1:]:
        check(any(t.startswith(f"{r[3]} {r[4]} [{r[5]}-{r[6]}]") for t in texts), f"no table line for {r}")

    code, stdout, stderr = run(base + ["--json", "--step", "60", "--point-plane", "1.5"], work)
    check(code == 0, f"points --json: exit {code}: {stderr}")
    try:
        data = json.loads(stdout)
        check(data["step_seconds"] == 60 and data["samples"] == 480, f"json step: {data['step_seconds']}")
        check(len(data["points"]) == 6, f"json points: {len(data['points'])}")
        for p in data["points"]:
            check(all(len(i) == 2 and i[1] for i in p["intervals"]), f"json open interval: {p}")
    except (ValueError, KeyError) as error:
        check(False, f"json: {error}: {stdout[:200]}")

    csv = work / "points.csv"
    csv.write_text("x,y,name\n" + "".join(f"{x},{y},P{k}\n" for k, (x, y) in enumerate(points[:3])) + "12,oops\n")
    code, _, stderr = run(base[:5] + ["--points-file", str(csv)], work)
    check(code == 1 and f"{csv}:5:" in stderr, f"bad CSV line: exit {code}: {stderr}")
    csv.write_text("".join(f"{x},{y},P{k}\n" for k, (x, y) in enumerate(points[:3])))
    code, stdout, stderr = run(base[:5] + ["--points-file", str(csv)], work)
    check(code == 0 and [r.split("\t")[3] for r in stdout.splitlines()[1:]] == ["P0", "P1", "P2"],
          f"CSV names: exit {code}: {stdout}{stderr}")
    code, _, stderr = run(base[:5], work)
    check(code == 2 and "--points" in stderr, f"no points: exit {code}: {stderr}")

    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
