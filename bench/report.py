#!/usr/bin/env python3
"""Turns the JSON output of the benchmarks (--benchmark_out=FILE) into the
tables of the README's "Performance" section, with the goals checked.

    bench/report.py read.json build.json step.json history.json start.json

Medians over the repetitions are used where the run has them; for the
slowest step, the slowest over all repetitions.
"""
import json
import sys


def load(paths):
    runs = {}
    for path in paths:
        with open(path) as f:
            data = json.load(f)
        for bench in data["benchmarks"]:
            if bench.get("error_occurred"):
                sys.exit(f"{path}: {bench['name']}: {bench.get('error_message')}")
            kind = bench.get("aggregate_name", "")
            if bench["run_type"] == "iteration" and kind == "":
                # Without repetitions the single run stands for the median.
                runs.setdefault((bench["run_name"], "median"), bench)
            elif kind:
                runs[(bench["run_name"], kind)] = bench
    return runs


def medians(runs, prefix):
    return {name: b for (name, kind), b in runs.items()
            if kind == "median" and name.startswith(prefix)}


def part(name, index):
    return name.split("/")[index]


def read_pool(runs):
    rows = medians(runs, "ReadPool/")
    if not rows:
        return
    by_pool = {part(name, 1): b for name, b in rows.items()}
    base = by_pool.get("generated_x1")
    print("Reading a pool (readTxtFile against std::getline, same file, same iteration):\n")
    print("| pool | size | readTxtFile | getline | time ratio | time | time growth |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    order = ["largest"] + [f"generated_x{n}" for n in (1, 4, 16, 64)]
    worst_ratio = 0.0
    for pool in order:
        b = by_pool.get(pool)
        if not b:
            continue
        worst_ratio = max(worst_ratio, b["ratio_to_getline"])
        growth = ""
        if base and pool.startswith("generated"):
            growth = f"{b['real_time'] / base['real_time']:.1f}x for {b['file_bytes'] / base['file_bytes']:.0f}x"
        print(f"| {pool} | {b['file_bytes'] / 1e3:.0f} kB | {b['bytes_per_second'] / 1e6:.0f} MB/s"
              f" | {b['getline_bytes_per_second'] / 1e6:.0f} MB/s | {b['ratio_to_getline']:.2f}"
              f" | {b['real_time']:.2f} ms | {growth} |")
    print(f"\nGoal, within 3 times getline at every size: {'met' if worst_ratio <= 3 else 'missed'}"
          f" (worst {worst_ratio:.2f}).")
    big = by_pool.get("generated_x64")
    if base and big:
        growth = big["real_time"] / base["real_time"]
        print(f"Goal, 64 times the pool in at most 70 times the time: "
              f"{'met' if growth <= 70 else 'missed'} ({growth:.1f}).\n")


def build_test(runs):
    rows = medians(runs, "BuildTest/")
    if not rows:
        return
    table = {}
    for name, b in rows.items():
        table[(part(name, 1), int(part(name, 2).split(":")[1]))] = b
    print("Building a test (median time of the call; copies = times the largest pool):\n")
    print("| operation | test size | copies 1 | copies 4 | copies 16 | copies 64 | growth at 64 |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    slowest = 0.0
    for op in ("sample", "all", "subelement", "list_tenth", "list_every"):
        if (op, 1) not in table:
            continue
        one = table[(op, 1)]
        slowest = max(slowest, one["real_time"])
        cells = [f"{table[(op, n)]['real_time']:.0f} µs" if (op, n) in table else ""
                 for n in (1, 4, 16, 64)]
        growth = (f"{table[(op, 64)]['real_time'] / one['real_time']:.0f}x"
                  if (op, 64) in table else "")
        print(f"| {op} | {one['test_questions']:.0f} | " + " | ".join(cells) + f" | {growth} |")
    print(f"\nGoal, well under a millisecond on the largest pool: slowest operation "
          f"{slowest / 1e3:.2f} ms.\n")


def step_questions(runs):
    rows = medians(runs, "StepThroughPool")
    if not rows:
        return
    name, b = next(iter(rows.items()))
    worst = runs.get((name, "max"), b)
    print("Stepping through every question of the largest pool with Next:\n")
    print("| steps | median step | 90th percentile | slowest | first step | until drawn (median)"
          " | resident memory growth | heap growth |")
    print("|---:|---:|---:|---:|---:|---:|---:|---:|")
    print(f"| {b['steps']:.0f} | {b['median_ms']:.1f} ms | {b['p90_ms']:.1f} ms"
          f" | {worst['slowest_ms']:.1f} ms | {b['first_step_ms']:.1f} ms"
          f" | {b['to_paint_median_ms']:.1f} ms | {worst['rss_growth_MB']:.2f} MB"
          f" | {worst['heap_growth_MB']:.2f} MB |")
    print(f"\nGoal, median under 10 ms: {'met' if b['median_ms'] < 10 else 'missed'};"
          f" slowest under 30 ms: {'met' if worst['slowest_ms'] < 30 else 'missed'};"
          f" memory at most 2 MB above the first question:"
          f" {'met' if worst['rss_growth_MB'] <= 2 and worst['heap_growth_MB'] <= 2 else 'missed'}"
          " (growths are the largest over the repetitions).\n")


def recording(runs):
    rows = medians(runs, "AnswerAndStep/")
    off = next((b for name, b in rows.items() if "/recording:0" in name), None)
    on = next((b for name, b in rows.items() if "/recording:1" in name), None)
    if not off or not on:
        return
    added = on["median_ms"] - off["median_ms"]
    print("Answering every question of the largest pool, each judged by Next, with and"
          " without recording it in the study history:\n")
    print("| | median step | 90th percentile |")
    print("|---|---:|---:|")
    print(f"| recording off | {off['median_ms']:.1f} ms | {off['p90_ms']:.1f} ms |")
    print(f"| recording on | {on['median_ms']:.1f} ms | {on['p90_ms']:.1f} ms |")
    print(f"\nGoal, recording adds at most 2 ms to the median step: "
          f"{'met' if added <= 2 else 'missed'} ({added:+.2f} ms).\n")


def history(runs):
    rows = medians(runs, "History/")
    if not rows:
        return
    record = rows.get("History/record_answer")
    progress = rows.get("History/progress_and_chance")
    opened = rows.get("History/open")
    print("The study history of the largest pool after a year of daily study"
          " (100,000 answers):\n")
    print("| keeping one answer | progress and chance to pass | opening at start-up"
          " | size of the file |")
    print("|---:|---:|---:|---:|")
    print(f"| {record['real_time']:.2f} ms | {progress['real_time']:.2f} ms"
          f" | {opened['real_time']:.1f} ms | {progress['history_MB']:.1f} MB |")
    print(f"\nGoal, progress and chance to pass under 20 ms: "
          f"{'met' if progress['real_time'] < 20 else 'missed'}; the history under 10 MB: "
          f"{'met' if progress['history_MB'] < 10 else 'missed'}.\n")


def start_up(runs):
    rows = medians(runs, "StartUpToPoolDialog")
    if not rows:
        return
    b = next(iter(rows.values()))
    print("Start-up, from starting the process until its first dialog is mapped:\n")
    print("| program to pool dialog | minimal wxWidgets dialog | ratio |")
    print("|---:|---:|---:|")
    print(f"| {b['real_time']:.0f} ms | {b['minimal_ms']:.0f} ms | {b['ratio_to_minimal']:.2f} |")
    print(f"\nGoal, within 1.5 times the minimal program: "
          f"{'met' if b['ratio_to_minimal'] <= 1.5 else 'missed'}.\n")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    runs = load(sys.argv[1:])
    read_pool(runs)
    build_test(runs)
    step_questions(runs)
    recording(runs)
    history(runs)
    start_up(runs)


if __name__ == "__main__":
    main()
