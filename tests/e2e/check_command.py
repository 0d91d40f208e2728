#!/usr/bin/python3
# Runs the velsorn command as a user would and checks its files with an independent DXF reader
# (ezdxf): the one-shot diagrams of a sample drawing, the demo, the usage errors and hostile input.
# Usage: check_command.py --velsorn PROG --samples DIR --work DIR
#        (diagrams SAMPLE [--select S] | demo | usage | hostile)
import argparse
import collections
import pathlib
import re
import shutil
import subprocess
import sys

FAILED_SHADOW = "日影作成に失敗しました"
problems = []


def check(condition, text):
    if not condition:
        problems.append(text)
    return condition


def run(args, cwd):
    result = subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=120)
    return result.returncode, result.stdout, result.stderr


def audited(path):
    """The document read by ezdxf, or None (the reason noted) when it cannot be read cleanly."""
    import ezdxf  # only the checks that read DXF pay for the import

    try:
        doc = ezdxf.readfile(str(path))
    except Exception as error:  # noqa: BLE001 - any reader failure is the finding
        check(False, f"{path.name}: ezdxf cannot read it: {error}")
        return None
    auditor = doc.audit()
    check(not auditor.has_errors,
          f"{path.name}: audit errors: " + "; ".join(str(e.message) for e in auditor.errors))
    return doc


def entity_counts(doc, keep):
    return collections.Counter((e.dxf.layer, e.dxftype()) for e in doc.modelspace() if keep(e.dxf.layer))


def check_diagram(doc, name, layer, label_pattern, source_counts):
    on_layer = [e for e in doc.modelspace() if e.dxf.layer == layer]
    outlines = [e for e in on_layer if e.dxftype() == "LWPOLYLINE"]
    texts = [e for e in on_layer if e.dxftype() == "TEXT"]
    check(outlines, f"{name}: no LWPOLYLINE on {layer}")
    for e in outlines:
        check(e.closed, f"{name}: an outline on {layer} is not closed ({e.dxf.handle})")
        check(len(e) >= 3, f"{name}: an outline on {layer} has {len(e)} vertices ({e.dxf.handle})")
    labels = [t.dxf.text for t in texts if re.fullmatch(label_pattern, t.dxf.text)]
    others = [t.dxf.text for t in texts if not re.fullmatch(label_pattern, t.dxf.text)]
    # Every outline carries its own label.
    check(len(labels) == len(outlines), f"{name}: {len(outlines)} outlines but {len(labels)} labels on {layer}")
    # What the drawing held before is all still there.
    kept = entity_counts(doc, lambda l: not l.startswith("SORN_"))
    check(kept == source_counts, f"{name}: the drawing's own entities changed: {dict(source_counts)} -> {dict(kept)}")
    return others


def diagrams(o):
    sample = pathlib.Path(o.samples) / o.sample
    stem = sample.stem
    source = audited(sample)
    if source is None:
        return
    source_counts = entity_counts(source, lambda l: True)
    select = ["--select", o.select] if o.select else []

    hourly = o.work / f"{stem}_hourly.dxf"
    status, out, err = run([o.velsorn, "hourly", str(sample), "-o", str(hourly), "--interval", str(o.interval), *select],
                           o.work)
    check(status == 0, f"hourly {stem}: exit {status}: {err.strip()}")
    check(FAILED_SHADOW not in out, f"hourly {stem}: a moment failed:\n{out}")
    check(f"wrote {hourly}" in out, f"hourly {stem}: no 'wrote' line:\n{out}")
    if status == 0:
        doc = audited(hourly)
        if doc is not None:
            others = check_diagram(doc, f"hourly {stem}", "SORN_JIKOKU", r"\d\d:\d\d -?\d+\.\d\d%%d", source_counts)
            check(not others, f"hourly {stem}: unexpected texts {others}")
            # Every moment from 8:00 to 16:00 has at least one outline.
            times = {t.dxf.text[:5] for t in doc.modelspace().query('TEXT[layer=="SORN_JIKOKU"]')}
            check(times == {f"{h:02d}:00" for h in range(8, 17, o.interval)}, f"hourly {stem}: moments {sorted(times)}")

    equal = o.work / f"{stem}_equal_time.dxf"
    status, out, err = run([o.velsorn, "equal-time", str(sample), "-o", str(equal), "--step", "60", *select], o.work)
    check(status == 0, f"equal-time {stem}: exit {status}: {err.strip()}")
    check("message:" not in out, f"equal-time {stem}: a message was shown:\n{out}")
    if status == 0:
        doc = audited(equal)
        if doc is not None:
            others = check_diagram(doc, f"equal-time {stem}", "SORN_TOUJI", r"\d\.\dHr", source_counts)
            notes = [t for t in others if re.fullmatch(r"\d+\.\d mm/mesh", t)]
            check(len(notes) == 1 and len(others) == 1, f"equal-time {stem}: texts besides labels {others}")


def demo(o):
    folder = o.work / "out"
    status, out, err = run([o.velsorn, "demo", str(folder)], o.work)
    check(status == 0, f"demo: exit {status}: {err.strip()}")
    check(FAILED_SHADOW not in out and "message:" not in out, f"demo: a message was shown:\n{out}")
    for name in ("sample_building.dxf", "velsorn-demo.dxf", "velsorn-demo.png", "velsorn-demo.pdf"):
        path = folder / name
        check(path.is_file() and path.stat().st_size > 0, f"demo: {name} missing or empty")
    if not (folder / "velsorn-demo.dxf").is_file():
        return
    check((folder / "velsorn-demo.png").read_bytes()[:8] == b"\x89PNG\r\n\x1a\n", "demo: the PNG is no PNG")
    check((folder / "velsorn-demo.pdf").read_bytes()[:5] == b"%PDF-", "demo: the PDF is no PDF")
    doc = audited(folder / "velsorn-demo.dxf")
    if doc is not None:
        layers = collections.Counter((e.dxf.layer, e.dxftype()) for e in doc.modelspace())
        for layer in ("SORN_JIKOKU", "SORN_TOUJI"):
            check(layers[(layer, "LWPOLYLINE")] > 0 and layers[(layer, "TEXT")] > 0,
                  f"demo: no outlines with labels on {layer}: {dict(layers)}")
        # Every half hour from 8:00 to 16:00; the x:30 outlines are dashed.
        hourly = [e for e in doc.modelspace().query('LWPOLYLINE[layer=="SORN_JIKOKU"]')]
        dashed = [e for e in hourly if e.dxf.linetype == "HIDDEN2"]
        check(len(dashed) * 2 + 1 >= 17 and len(hourly) >= 17, f"demo: {len(hourly)} hourly outlines, {len(dashed)} dashed")
        check("HIDDEN2" in doc.linetypes, "demo: the linetype HIDDEN2 is not defined")


def usage(o):
    cases = [
        ([], 2, "usage: velsorn"),
        (["frobnicate"], 2, 'unknown command "frobnicate"'),
        (["hourly", "drawing.dxf", "-o", "out.dxf", "--colour", "red"], 2, "unknown option --colour"),
        (["equal-time", "drawing.dxf", "-o", "out.dxf", "--step", "45"], 2, "--step needs 10, 30 or 60"),
        (["hourly", "drawing.dxf"], 2, "needs -o"),
        (["hourly", "drawing.dxf", "-o", "out.dxf", "--select", "walls"], 2, "--select needs all or layer="),
        (["hourly", "no_such_drawing.dxf", "-o", "out.dxf"], 1, "no_such_drawing.dxf"),
        (["equal-time", "no_such_drawing.dxf", "-o", "out.dxf"], 1, "no_such_drawing.dxf"),
        (["script", "no_such_script.vscript"], 1, "no_such_script.vscript"),
        (["script", "a", "b"], 2, "script needs one file"),
        (["hourly", "drawing.dxf", "-o", "out.dxf", "--lat", "999"], 2, "--lat must lie between -90 and 90"),
        # A folder is neither a script nor a drawing, and says so.
        (["script", "."], 1, "is a folder"),
        (["hourly", ".", "-o", "out.dxf"], 1, "フォルダです。図面ファイルではありません"),
    ]
    for args, expected, text in cases:
        status, out, err = run([o.velsorn, *args], o.work)
        shown = " ".join(args) or "(no arguments)"
        check(status == expected, f"velsorn {shown}: exit {status}, expected {expected}")
        check(text in err, f"velsorn {shown}: standard error lacks {text!r}: {err!r}")
        check(not (o.work / "out.dxf").exists(), f"velsorn {shown}: wrote out.dxf")
    status, out, err = run([o.velsorn, "--help"], o.work)
    check(status == 0 and "usage: velsorn" in out, f"velsorn --help: exit {status}")
    # A drawing that is no DXF is refused with its name and nothing is written.
    bad = o.work / "broken.dxf"
    bad.write_text("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nnot a number\n")
    status, out, err = run([o.velsorn, "hourly", str(bad), "-o", "out.dxf"], o.work)
    check(status == 1 and "broken.dxf" in err, f"velsorn hourly broken.dxf: exit {status}: {err!r}")
    check(not (o.work / "out.dxf").exists(), "velsorn hourly broken.dxf: wrote out.dxf")
    # A run that draws nothing gives its reason: a window ending before it starts, the sun below the
    # horizon, a building so far from the origin that its own size is lost in the rounding.
    far = o.work / "far.dxf"
    corners = [(0, 0), (10000, 0), (10000, 10000), (0, 10000)]
    far.write_text("\n".join(["0", "SECTION", "2", "ENTITIES", "0", "LWPOLYLINE", "8", "B", "90", "4", "70", "1", "39",
                              "10000", *[v for x, y in corners for v in ("10", repr(1e300 + x), "20", repr(1e300 + y))],
                              "0", "ENDSEC", "0", "EOF", ""]))
    box = str(pathlib.Path(o.samples) / "box_r2000.dxf")
    for args, reason in [
        (["equal-time", box, "--start", "20", "--end", "8"], "開始時刻が終了時刻より後"),
        (["hourly", box, "--start", "20", "--end", "8"], "開始時刻が終了時刻より後"),
        (["equal-time", box, "--lat", "70", "--start", "8", "--end", "16"], "08:00 は太陽が地平線より下"),
        (["equal-time", str(far)], "建物の座標が大きすぎます"),
        (["hourly", str(far)], "建物の座標が大きすぎます"),
    ]:
        status, out, err = run([o.velsorn, *args, "-o", "out.dxf"], o.work)
        shown = " ".join(args)
        check(status == 1 and reason in err, f"velsorn {shown}: exit {status}, standard error lacks {reason!r}: {err!r}")
        check(not (o.work / "out.dxf").exists(), f"velsorn {shown}: wrote out.dxf")


def hostile(o):
    """Input a careless or hostile user can give: each refused at once with its reason, exit 1 or 2."""
    import os
    import resource

    box = str(pathlib.Path(o.samples) / "box_r2000.dxf")
    data = pathlib.Path(__file__).resolve().parent.parent / "sky" / "data"
    far_vertex = data / "far_vertex_450km.dxf"
    lifted = pathlib.Path(__file__).resolve().parent.parent / "fuzz" / "findings" / "hourly_slow_outline.dxf"
    fifo = o.work / "pipe"
    os.mkfifo(fifo)
    long_name = "a" * 300 + ".dxf"
    (o.work / "far.csv").write_text("x,y\n100,200\n1e13,5\n")

    def site_drawing(name, far_x):
        def outline(layer, points, thickness=None):
            rows = ["0", "LWPOLYLINE", "8", layer, "90", str(len(points)), "70", "1"]
            rows += ["39", str(thickness)] if thickness else []
            return rows + [v for x, y in points for v in ("10", repr(x), "20", repr(y))]
        body = outline("BUILDING", [(0, 0), (10000, 0), (10000, 10000), (0, 10000)], 9000)
        body += outline("SITE", [(-5000, -5000), (far_x, -5000), (far_x, 15000), (-5000, 15000)])
        (o.work / name).write_text("\n".join(["0", "SECTION", "2", "ENTITIES", *body, "0", "ENDSEC", "0", "EOF", ""]))
        return [str(o.work / name), "--site", "layer=SITE", "--select", "layer=BUILDING", "--road", "1:6",
                "--zone", "residential-1", "-o", "out.dxf"]
    cases = [
        # Readers of every kind refuse pipes (which would block for ever) and folders alike; a bad
        # points file is a bad input file (exit 1) for every command that reads one.
        (["points", box, "--points-file", str(fifo)], 1, "not a regular file (a pipe or a device)"),
        (["sky", box, "--points-file", str(fifo)], 1, "not a regular file (a pipe or a device)"),
        (["sky-maps", box, "--points-file", str(fifo), "--at", "0,0", "-o", "out.dxf"], 1, "not a regular file"),
        # Measurement points as far out as buildings may not lie are refused, naming the point.
        (["points", box, "--points-file", "far.csv"], 1, "far.csv:3: the point lies too far out"),
        (["sky", box, "--points-file", "far.csv"], 1, "far.csv:3: the point lies too far out"),
        (["sky-maps", box, "--points-file", "far.csv", "--at", "0,0", "-o", "out.dxf"], 1, "far.csv:3:"),
        (["sky", box, "--points", "0,0;3e12,1"], 2, "--points: point 2: the point lies too far out"),
        (["points", box, "--points", "0,0;1,-1e300"], 2, "--points: point 2: the point lies too far out"),
        # A site far out is refused at its vertex; one whose points would be millions, by the bound.
        (["sky-check", *site_drawing("far_site.dxf", 2e13)], 1, "敷地外形の頂点 2 の座標が大きすぎます"),
        (["sky-check", *site_drawing("long_site.dxf", 5e11)], 1, "図形が多すぎます: 天空率の測定点が上限"),
        (["hourly", box, "-o", "out.dxf", "--settings", str(fifo)], 1, "not a regular file"),
        (["hourly", box, "-o", "out.dxf", "--settings", "."], 1, "this is a folder"),
        (["hourly", box, "-o", "out.dxf", "--settings", "missing.ini"], 1, "the file does not exist"),
        (["hourly", "missing.dxf", "-o", "out.dxf"], 1, "ファイルを開けません: the file does not exist"),
        (["hourly", long_name, "-o", "out.dxf"], 1, "ファイルを開けません: the name is too long"),
        # Numbers beyond int are refused before any cast.
        (["equal-time", box, "-o", "out.dxf", "--smoothing", "3e9"], 2, "--smoothing needs off or a factor"),
        (["outline", box, "-o", "out.dxf", "--retries", "3e9"], 2, "--retries needs a whole number"),
        # Wall ends far out and frames of millions of lines are refused, not drawn.
        (["wall", box, "-o", "out.dxf", "--wall", "0,0,1e15,0"], 1, "壁面の座標が大きすぎます"),
        (["wall", box, "-o", "out.dxf", "--wall", "0,0,1e300,0"], 1, "壁面の座標が大きすぎます"),
        (["wall", box, "-o", "out.dxf", "--wall", "0,30000,0,200000000,30000,0"], 1, "図形が多すぎます: 壁面の枠線"),
        # A building with one vertex 450 km out would divide into millions of sky map points.
        (["sky", str(far_vertex), "--points", "1000,-1000"], 1, "図形が多すぎます: 天空図に投影する建物の辺"),
        (["sky-maps", str(far_vertex), "--points", "1000,-1000", "--at", "0,0", "-o", "out.dxf"], 1, "drew 0 of 1"),
        # A polyline lifted to 9.9e11 casts shadows past the coordinate bound: once seconds per moment;
        # the first such moment refuses the whole diagram, naming the moments left undrawn.
        (["hourly", str(lifted), "-o", "out.dxf"], 1,
         "建物の高さを確認して下さい．時刻日影図は作図しませんでした（08:00～16:00 の 9 時刻のどれも描いていません）"),
        (["hourly", str(lifted), "--animate", "-o", "out.dxf"], 1, "nothing was drawn: 図形が大きすぎます"),
        # One vertex 92 km (78 km) out: fewer points than that bound, but from a point beside the
        # long edges each of their points is outline; the point is refused, not swept for seconds.
        (["sky", str(data / "vertex_92km_out.dxf"), "--points", "12500,5000"], 1, "図形が多すぎます: この測定点"),
        (["sky", str(data / "vertex_78km_out.dxf"), "--points", "1000,-1000"], 1, "図形が多すぎます: この測定点"),
        (["sky-maps", str(data / "vertex_92km_out.dxf"), "--points", "0,0", "--at", "0,0", "-o", "out.dxf"], 1,
         "drew 0 of 1"),
    ]
    for args, expected, text in cases:
        status, out, err = run([o.velsorn, *args], o.work)
        shown = " ".join(args)[:120]
        check(status == expected, f"velsorn {shown}: exit {status}, expected {expected}")
        check(text in err + out, f"velsorn {shown}: output lacks {text!r}: {err!r}")
        check(not (o.work / "out.dxf").exists(), f"velsorn {shown}: wrote out.dxf")

    def script(text, stdin=None):
        result = subprocess.run([o.velsorn, "script", "-"], cwd=o.work, capture_output=True, timeout=60,
                                input=None if stdin is not None else text.encode(), stdin=stdin)
        return result.returncode, result.stdout.decode(errors="replace"), result.stderr.decode(errors="replace")

    # A byte-order mark before the first line is no command.
    status, out, err = script("\ufeffprint Form1.State\n")
    check(status == 0 and "Form1.State = normal" in out, f"script with a BOM: exit {status}: {err!r}")
    # A script that cannot be read (standard input is a folder) is said, not taken for its end.
    folder = os.open(o.work, os.O_RDONLY)
    status, out, err = script(None, stdin=folder)
    os.close(folder)
    check(status == 2 and "could not be read further" in err, f"script from a folder: exit {status}: {err!r}")
    # An offending line of a megabyte with control bytes is cut and escaped in the message.
    status, out, err = script("bogus\x1b[2J" + "\x07" * 1000000 + "\n")
    check(status == 2 and len(err) < 1000 and "\x1b" not in err and "\\x1B" in err,
          f"script with a long bad line: exit {status}, {len(err)} characters of message")
    check(status == 2 and "(" in err and "bytes)" in err, f"script with a long bad line: no length said: {err[:200]!r}")
    # UNDO counts beyond int undo what there is and say so.
    status, out, err = script(f"open {box}\ncad UNDO 3000000000\ncad UNDO 1e300\n")
    check(status == 0 and out.count("元に戻す操作はありません") == 2, f"cad UNDO 3000000000: exit {status}: {out!r}")

    # Memory running out ends the command with a sentence and exit 1, not an abort.
    big = o.work / "big.dxf"
    with open(big, "w") as f:
        f.write("0\nSECTION\n2\nENTITIES\n")
        for i in range(20000):
            x, y = (i % 150) * 3000, (i // 150) * 3000
            f.write(f"0\nLINE\n8\nB\n39\n10000\n10\n{x}\n20\n{y}\n11\n{x + 1000}\n21\n{y + 300}\n")
        f.write("0\nENDSEC\n0\nEOF\n")
    capped = subprocess.run([o.velsorn, "hourly", str(big), "-o", "out.dxf"], cwd=o.work, capture_output=True,
                            text=True, timeout=120,
                            preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (250_000_000, 250_000_000)))
    check(capped.returncode == 1 and "ran out of memory" in capped.stderr,
          f"hourly without memory: exit {capped.returncode}: {capped.stderr[-300:]!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--velsorn", required=True)
    parser.add_argument("--samples", required=True)
    parser.add_argument("--work", required=True, type=pathlib.Path)
    sub = parser.add_subparsers(dest="what", required=True)
    d = sub.add_parser("diagrams")
    d.add_argument("sample")
    d.add_argument("--select")
    d.add_argument("--interval", type=int, default=1, help="whole hours between the moments of the hourly diagram")
    sub.add_parser("demo")
    sub.add_parser("usage")
    sub.add_parser("hostile")
    o = parser.parse_args()
    shutil.rmtree(o.work, ignore_errors=True)
    o.work.mkdir(parents=True)
    {"diagrams": diagrams, "demo": demo, "usage": usage, "hostile": hostile}[o.what](o)
    for p in problems:
        print("FAIL:", p)
    print("ok" if not problems else f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
