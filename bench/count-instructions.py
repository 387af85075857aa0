#!/usr/bin/env python3
"""Counts, with valgrind's callgrind, the instructions of one call of each
part the benchmarks time. Unlike times, these counts do not depend on how
busy the machine is, so they confirm a ratio or a growth measured in time.

    bench/count-instructions.py BUILD_DIR [read] [build] [step]

The step count runs under xvfb-run, which must be installed.
"""
import os
import re
import subprocess
import sys
import tempfile


def per_call(command, function, wrapper=()):
    """Instructions per call of `function` (a demangled name's start) while
    `command` runs under callgrind, itself run by `wrapper` if any."""
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "callgrind.out")
        subprocess.run(list(wrapper) + ["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}",
                        f"--toggle-collect={function}*"] + command,
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        names = {}
        calls = 0
        total = 0
        callee = None
        with open(out) as f:
            for line in f:
                named = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
                if named:
                    ident, name = named.groups()
                    if name:
                        names[ident] = name
                    callee = names.get(ident) if line.startswith("cfn=") else None
                elif line.startswith("calls=") and callee and callee.startswith(function):
                    calls += int(line.split()[0][len("calls="):])
                elif line.startswith("totals:") or line.startswith("summary:"):
                    total = int(line.split()[1])
        if calls == 0:
            sys.exit(f"{function} was not called by {' '.join(command)}")
        return total / calls


def read(build):
    program = os.path.join(build, "bin", "bench_read_pool")
    print("| pool | readTxtFile | getline loop | ratio |")
    print("|---|---:|---:|---:|")
    for pool in ("largest", "generated_x1", "generated_x64"):
        command = [program, f"--benchmark_filter=ReadPool/{pool}/", "--benchmark_min_time=0"]
        reader = per_call(command, "ExamTxt::readTxtFile(")
        getline = per_call(command, "(anonymous namespace)::GetlineOnly(")
        print(f"| {pool} | {reader / 1e6:.2f} M | {getline / 1e6:.2f} M | {reader / getline:.2f} |")
    print()


def build_test(build):
    program = os.path.join(build, "bin", "bench_build_test")
    functions = {
        "sample": "Exam::GetSampleTest(",
        "all": "Exam::GetAllQuestions(",
        "subelement": "Exam::GetSubelementQuestions(",
        "list_tenth": "Exam::GetQuestionsFromList(",
        "list_every": "Exam::GetQuestionsFromList(",
    }
    print("| operation | copies 1 | copies 64 | growth |")
    print("|---|---:|---:|---:|")
    for op, function in functions.items():
        counts = [per_call([program, f"--benchmark_filter=BuildTest/{op}/copies:{n}/",
                            "--benchmark_min_time=0"], function) for n in (1, 64)]
        print(f"| {op} | {counts[0] / 1e6:.2f} M | {counts[1] / 1e6:.1f} M"
              f" | {counts[1] / counts[0]:.0f}x |")
    print()


def step(build):
    program = os.path.join(build, "bin", "bench_step_questions")
    counts = {}
    for variant in ("StepThroughPool", "AnswerAndStep/recording:0", "AnswerAndStep/recording:1"):
        counts[variant] = per_call([program, "--steps=40", f"--benchmark_filter=^{variant}/"],
                                   "(anonymous namespace)::Step(", wrapper=["xvfb-run", "-a"])
    print(f"One Next press: {counts['StepThroughPool'] / 1e6:.1f} M instructions"
          " (mean of 40 steps).")
    off, on = counts["AnswerAndStep/recording:0"], counts["AnswerAndStep/recording:1"]
    print(f"Answered and judged by Next: {off / 1e6:.1f} M without recording,"
          f" {on / 1e6:.1f} M recording ({(on - off) / 1e6:.2f} M more).\n")


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    parts = sys.argv[2:] or ["read", "build", "step"]
    if "read" in parts:
        read(build)
    if "build" in parts:
        build_test(build)
    if "step" in parts:
        step(build)


if __name__ == "__main__":
    main()
