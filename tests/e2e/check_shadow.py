#!/usr/bin/python3
# Runs "velsorn check" as a user would: a complying and a failing building with their exit
# statuses and JSON, the written drawing read back and audited by ezdxf, the road widths
# remembered by the saved drawing, and the errors of bad input.
# Usage: check_shadow.py --velsorn PROG --samples DIR --fixtures DIR --work DIR
import argparse
import json
import pathlib
import shutil
import subprocess
import sys

problems = []


def check(condition, text):
    if not condition:
        problems.append(text)
    return condition


def run(args, cwd):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=300)
    return result.returncode, result.stdout, result.stderr


def audit(path):
    import ezdxf
    doc = ezdxf.readfile(str(path))
    auditor = doc.audit()
    check(not auditor.errors and not auditor.fixes,
          f"{path.name}: ezdxf audit: {[e.message for e in auditor.errors + auditor.fixes]}")
    return doc


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velsorn", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--fixtures", required=True)
    parser.add_argument("--work", required=True)
    a = parser.parse_args()
    work = pathlib.Path(a.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    fixtures = pathlib.Path(a.fixtures)
    samples = pathlib.Path(a.samples)
    common = ["--site", "layer=SITE", "--select", "layer=BUILDING", "--plane", "4", "--step", "60"]

    # The small box complies with class 2; the terraces do not, and say by how much.
    out = work / "box.dxf"
    code, stdout, stderr = run([a.velsorn, "check", str(fixtures / "box_site.dxf"), *common, "--class", "2",
                                "-o", str(out), "--json"], work)
    check(code == 0, f"box: exit {code}, expected 0: {stderr}")
    box = json.loads(stdout) if stdout.strip().startswith("{") else {}
    check(box.get("complies") is True, f"box: {stdout}")
    lines = box.get("lines", [])
    check([l["distance_m"] for l in lines] == [5, 10], f"box lines: {lines}")
    check(all(0 < l["worst_h"] < l["limit_h"] and l["excess_m2"] == 0 for l in lines), f"box margins: {lines}")
    check(box.get("plane_m") == 4, f"box plane: {box.get('plane_m')}")
    doc = audit(out)
    kisei = doc.modelspace().query('*[layer=="SORN_KISEI"]')
    check(len(kisei) > 5, f"box: {len(kisei)} entities on SORN_KISEI")
    texts = [t.dxf.text for t in kisei.query("TEXT")]
    check("日影規制: 適合" in texts, f"box: verdict text missing: {texts[:8]}")

    out = work / "terraces.dxf"
    code, stdout, stderr = run([a.velsorn, "check", str(fixtures / "terraces_site.dxf"), *common, "--class", "2",
                                "--road", "3:6", "--zone", "第一種住居地域", "-o", str(out)], work)
    check(code == 3, f"terraces: exit {code}, expected 3: {stderr}")
    check("日影規制: 不適合" in stdout and "超過" in stdout, f"terraces: {stdout}")
    check("辺3  88.000 m  北向き  道路 幅員 6 m" in stdout, f"terraces edge listing: {stdout}")
    doc = audit(out)
    red = [e for e in doc.modelspace().query('LWPOLYLINE[layer=="SORN_KISEI"]') if e.dxf.color == 1]
    check(red, "terraces: no violation region drawn in red")

    # The saved drawing remembers the road: a second run without --road measures from it.
    code, stdout, stderr = run([a.velsorn, "check", str(out), *common, "--class", "2", "-o", str(work / "again.dxf"),
                                "--json"], work)
    again = json.loads(stdout) if stdout.strip().startswith("{") else {}
    edges = again.get("edges", [])
    check(code == 3 and len(edges) == 4 and edges[2]["kind"] == "road" and edges[2]["width_m"] == 6,
          f"reopened: exit {code}, edges {edges}: {stderr}")

    # The tower sample carries its own site.
    code, stdout, stderr = run([a.velsorn, "check", str(samples / "tower_r2018.dxf"), *common, "--times", "4,2.5",
                                "-o", str(work / "tower.dxf"), "--json"], work)
    check(code in (0, 3), f"tower: exit {code}: {stderr}")
    tower = json.loads(stdout) if stdout.strip().startswith("{") else {}
    check((code == 0) == (tower.get("complies") is True), f"tower: exit {code} against {stdout}")
    audit(work / "tower.dxf")

    # Bad input: named, with the usage errors apart from the failed checks.
    bad = [
        (["--class", "4"], 2, "1, 2, 3 のいずれかで指定して下さい (4)"),
        (["--class", "2", "--road", "5:6"], 2, "敷地に辺 5 はありません"),
        (["--class", "2", "--road", "2:0"], 2, "辺 2 の道路の幅員は 0 m より大きい値"),
        (["--times", "4.2,2"], 1, "0.5 時間刻み"),
        (["--class", "2", "--site", "layer=NOSUCH"], 1, "ありません"),
    ]
    for extra, status, text in bad:
        args = [a.velsorn, "check", str(fixtures / "box_site.dxf"), *common, *extra, "-o", str(work / "bad.dxf")]
        code, stdout, stderr = run(args, work)
        check(code == status and text in stderr, f"{extra}: exit {code} (expected {status}), stderr {stderr!r}")
    code, stdout, stderr = run([a.velsorn, "check", str(samples / "lshape_r12.dxf"), *common, "--class", "1",
                                "-o", str(work / "bad.dxf")], work)
    check(code == 1 and "閉じていません" in stderr, f"open site: exit {code}, {stderr!r}")

    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
