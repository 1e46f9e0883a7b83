#!/usr/bin/env python3
"""Folds the benchmark programs' JSON files and the soak into one table and one report.

usage: bench_report.py DIR REPORT.json
DIR holds bench_*.json (Google Benchmark's own output), bench_*.txt (each program's
console, whose closing lines are its summaries: ratios against the floors) and
soak*.csv / soak*.txt from sneak_soak. Besides the table it writes DIR/figures.md, the
same figures as Markdown with the machine and its load, for the README.
"""
import csv
import json
import pathlib
import sys

NOISE = ("Run on", "CPU Caches", "  L1", "  L2", "  L3", "Load Average", "***WARNING***",
         "Benchmark ", "---")


def summaries(text, names):
    out = []
    for line in text.splitlines():
        line = line.replace("\x1b[m", "").strip()
        if not line or line.startswith(NOISE) or "\x1b[" in line:
            continue
        if any(line.startswith(n) for n in names):
            continue
        out.append(line)
    return out


def fmt_time(value, unit):
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]
    ns = value * scale
    for u, f in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= f:
            return f"{ns / f:.3g} {u}"
    return f"{ns:.3g} ns"


def markdown(report, rows, soaks):
    """The figures for the README: the machine and its load, then one table."""
    context = next((p["context"] for p in report["programs"].values()
                    if "num_cpus" in p["context"]), {})
    load = ", ".join(f"{x:.1f}" for x in context.get("load_avg", []))
    out = [f"Machine: {context.get('num_cpus', '?')} CPUs at "
           f"{context.get('mhz_per_cpu', '?')} MHz, load average {load or '?'} "
           f"(1, 5, 15 min) when the run began; {context.get('date', '')}.", ""]
    out += ["| program | benchmark | time | counters |", "| --- | --- | --- | --- |"]
    for prog, name, time, shown in rows:
        if name.startswith("LoadFixture/"):
            continue  # the fixtures' loads are in the JSON report
        out.append(f"| {prog} | {name} | {time} | {shown} |")
    out += ["", "Summaries (each beside its floor in the same run):", ""]
    for prog, entry in report["programs"].items():
        out += [f"- {prog}: {line}" for line in entry["summary"]]
    for summary in soaks:
        out += [f"- {line}" for line in summary if line.startswith("soak:")]
    return "\n".join(out) + "\n"


def main():
    src, report_path = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    report = {"programs": {}, "soak": None}
    rows = []
    for path in sorted(src.glob("bench_*.json")):
        prog = path.stem
        data = json.loads(path.read_text())
        runs = [b for b in data["benchmarks"]
                if b.get("run_type") == "iteration" or b.get("aggregate_name") == "median"]
        # Repeated runs: keep only their median.
        medians = {b["run_name"] for b in runs if b.get("aggregate_name") == "median"}
        runs = [b for b in runs
                if b.get("aggregate_name") == "median" or b["run_name"] not in medians]
        console = src / (prog + ".txt")
        notes = summaries(console.read_text(), [b["run_name"] for b in runs]) if console.exists() else []
        report["programs"][prog] = {"benchmarks": runs, "summary": notes,
                                    "context": data.get("context", {})}
        for b in runs:
            extra = {k: v for k, v in b.items() if isinstance(v, (int, float)) and k not in (
                "family_index", "per_family_instance_index", "repetitions", "repetition_index",
                "threads", "iterations", "real_time", "cpu_time", "items_per_second")}
            shown = ", ".join(
                f"{k}={fmt_time(v * 1e9, 'ns')}" if k == "per_item" else f"{k}={v:.3g}"
                for k, v in extra.items())
            if b.get("label"):
                shown = ", ".join(x for x in (shown, b["label"]) if x)
            rows.append((prog, b["run_name"], fmt_time(b["real_time"], b["time_unit"]), shown))

    soak_csv = src / "soak.csv"
    if soak_csv.exists():
        with soak_csv.open() as f:
            samples = [{k: float(v) for k, v in r.items()} for r in csv.DictReader(f)]
        soak_txt = (src / "soak.txt").read_text() if (src / "soak.txt").exists() else ""
        report["soak"] = {"samples": samples, "summary": soak_txt.splitlines()}
    house_txt = src / "soak-house.txt"
    if house_txt.exists():
        report["soak_house"] = {"summary": house_txt.read_text().splitlines()}

    width = max(len(r[1]) for r in rows) if rows else 10
    print(f"{'program':<18} {'benchmark':<{width}} {'time':>10}  counters")
    print("-" * (32 + width + 30))
    for prog, name, time, shown in rows:
        print(f"{prog:<18} {name:<{width}} {time:>10}  {shown}")
    print()
    for prog, entry in report["programs"].items():
        for line in entry["summary"]:
            print(f"{prog}: {line}")
    soaks = [report[k]["summary"] for k in ("soak", "soak_house") if report.get(k)]
    for summary in soaks:
        for line in summary:
            print(line)
    (src / "figures.md").write_text(markdown(report, rows, soaks))
    report_path.write_text(json.dumps(report, indent=1))
    print(f"\nreport: {report_path}")


if __name__ == "__main__":
    main()
