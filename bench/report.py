#!/usr/bin/python3
"""Prints the benchmark figures of one run as the tables of
docs/performance.md: whole reads as ratios against the peer and against the
plain read of the file's bytes, the scaling series per cell, the board poll,
the stages, and the peak memory.

Usage: report.py BENCH_JSON MEMORY_TXT [SHEETJS_TXT]
"""

import json
import sys


def load(path):
    with open(path) as f:
        data = json.load(f)
    runs = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        runs[name] = b
    return data["context"], runs


def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
    return b["cpu_time"] * scale


def main():
    context, runs = load(sys.argv[1])
    print("Machine: %d x %.0f MHz, %s, load %s" % (
        context["num_cpus"], context["mhz_per_cpu"], context.get("host_name", "?"),
        ", ".join("%.1f" % x for x in context.get("load_avg", []))))
    print()
    print("| workbook | cells | Tarnwick ms | libfreexl ms | ratio to libfreexl | file read ms | ratio to file read |")
    print("|---|---|---|---|---|---|---|")
    for name in ("num", "mixed", "board", "cells_1k", "cells_100k", "cells_1m",
                 "formulas_1k", "formulas_10k", "formulas_100k", "area_1k", "area_10k", "area_100k"):
        ours, peer, raw = (runs.get(k + "/" + name) for k in ("Tarnwick", "Freexl", "FileBytes"))
        if not ours or not peer or not raw:
            continue
        print("| %s | %d | %.3f | %.3f | %.2f | %.3f | %.0f |" % (
            name, ours["cells"], ms(ours), ms(peer), ms(ours) / ms(peer), ms(raw), ms(ours) / ms(raw)))
    print()
    print("Scaling (CPU ns per cell or per formula):")
    print()
    print("| series | 1st | 2nd | 3rd |")
    print("|---|---|---|---|")
    series = [
        ("whole read, cells", ["Tarnwick/cells_1k", "Tarnwick/cells_100k", "Tarnwick/cells_1m"], "cells"),
        ("whole read, formulas", ["Tarnwick/formulas_1k", "Tarnwick/formulas_10k", "Tarnwick/formulas_100k"], "cells"),
        ("formula evaluation", ["FormulaEval/formulas_1k", "FormulaEval/formulas_10k", "FormulaEval/formulas_100k"], "formulas"),
        ("sum over a sparse sheet", ["AreaSum/area_1k", "AreaSum/area_10k", "AreaSum/area_100k"], "cells"),
        ("cell store, write", ["CellStoreWrite/1000", "CellStoreWrite/100000", "CellStoreWrite/1000000"], None),
        ("cell store, read", ["CellStoreRead/1000", "CellStoreRead/100000", "CellStoreRead/1000000"], None),
    ]
    for label, names, counter in series:
        cells = []
        for n in names:
            b = runs.get(n)
            if not b:
                cells.append("-")
                continue
            count = b[counter] if counter else float(n.split("/")[1])
            cells.append("%.0f (%d)" % (ms(b) * 1e6 / count, count))
        print("| %s | %s |" % (label, " | ".join(cells)))
    print()
    peer = {}
    if len(sys.argv) > 3:
        with open(sys.argv[3]) as f:
            for line in f:
                fields = dict(item.split("=", 1) for item in line.split())
                peer[fields["file"]] = fields
    print("Office Open XML (.xlsx), whole reads against the inflate floor and SheetJS:")
    print()
    print("| workbook | cells | Tarnwick ms | inflate floor ms | ratio to floor | SheetJS ms (median of 6) | SheetJS cells | SheetJS / Tarnwick |")
    print("|---|---|---|---|---|---|---|---|")
    for name in ("num.xlsx", "mixed.xlsx", "board.xlsx"):
        ours, floor = runs.get("Tarnwick/" + name), runs.get("InflateFloor/" + name)
        if not ours or not floor:
            continue
        js = peer.get(name)
        js_ms = float(js["median_ms"]) if js else float("nan")
        print("| %s | %d | %.3f | %.3f | %.2f | %.1f | %s | %.1f |" % (
            name, ours["cells"], ms(ours), ms(floor), ms(ours) / ms(floor), js_ms,
            js["cells"] if js else "-", js_ms / ms(ours)))
    print()
    print("Office Open XML (.xlsx) cells series, cost per cell (linear cost):")
    print()
    print("| workbook | cells | Tarnwick ms | ns per cell | inflate floor ms | ratio to floor |")
    print("|---|---|---|---|---|---|")
    for name in ("cells_1k.xlsx", "cells_100k.xlsx", "cells_1m.xlsx"):
        ours, floor = runs.get("Tarnwick/" + name), runs.get("InflateFloor/" + name)
        if ours and floor:
            print("| %s | %d | %.3f | %.1f | %.3f | %.2f |" % (
                name, ours["cells"], ms(ours), ms(ours) * 1e6 / ours["cells"], ms(floor),
                ms(ours) / ms(floor)))
    print()
    print("OpenDocument (.ods), whole reads against the inflate floor:")
    print()
    print("| workbook | cells | Tarnwick ms | inflate floor ms | ratio to floor |")
    print("|---|---|---|---|---|")
    for name in ("mixed.ods",):
        ours, floor = runs.get("Tarnwick/" + name), runs.get("InflateFloor/" + name)
        if ours and floor:
            print("| %s | %d | %.3f | %.3f | %.2f |" % (
                name, ours["cells"], ms(ours), ms(floor), ms(ours) / ms(floor)))
    print()
    for key, label in (("BoardPoll", "board.xls"), ("BoardPoll/xlsx", "board.xlsx")):
        poll = runs.get(key)
        if poll:
            print("Board poll of %s (open, 32 reads, close): %.1f us CPU" % (label, ms(poll) * 1e3))
    print()
    print("Stages:")
    print()
    for name in sorted(runs):
        if name.split("/")[0] in ("RecordLoop", "SstDecode"):
            print("- %s: %.3f ms" % (name, ms(runs[name])))
    print()
    print("Peak memory (resident high-water mark, growth beyond the file's size):")
    print()
    print("| workbook | reader | file MB | peak growth MB | bytes per cell above the file |")
    print("|---|---|---|---|---|")
    with open(sys.argv[2]) as f:
        for line in f:
            fields = dict(item.split("=", 1) for item in line.split())
            growth = (int(fields["peak_kib"]) - int(fields["base_kib"])) / 1024.0
            print("| %s | %s | %.1f | %.1f | %s |" % (
                fields["name"], fields["mode"], int(fields["file_bytes"]) / 1048576.0, growth,
                fields["bytes_per_cell_above_file"]))


if __name__ == "__main__":
    main()
