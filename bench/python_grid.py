#!/usr/bin/env python3
"""A grid of a million designs through the Python module beside ombrelta-design --csv of the same
grid (goal: the module within 1.5 times the command's time).

    PYTHONPATH=build/python /usr/bin/python3 bench/python_grid.py [OMBRELTA_DESIGN] [--jobs N] [--repeats R]

The command writes its CSV to /dev/null, which costs it nothing past making the text; the module
makes the structured array of the same rows, every number read back from that text. Both run on
the same threads (--jobs, default every core), in turn, R times (default 3); each side's figure is
its best run, and the rows of both are checked to be the same count.
"""
import argparse
import os
import pathlib
import subprocess
import time

import ombrelta

# 1001 × 1001 points: To from 30° to 60° by 0.03°, F from 1 to 2 by 0.001.
GRID = dict(To=(30, 60, 0.03), F=(1, 2, 0.001), Ds=0.2, Te=15)
ARGUMENTS = ["--csv", "--sweep", "To=30:60:0.03", "--sweep", "F=1:2:0.001", "Ds=0.2", "Te=15"]


def main():
    root = pathlib.Path(__file__).resolve().parents[1]
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("design", nargs="?", default=str(root / "build" / "cli" / "ombrelta-design"))
    parser.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)))
    parser.add_argument("--repeats", type=int, default=3)
    options = parser.parse_args()

    command, module, rows = [], [], None
    for _ in range(options.repeats):
        started = time.perf_counter()
        with open(os.devnull, "wb") as sink:
            subprocess.run([options.design, "--jobs", str(options.jobs), *ARGUMENTS], stdout=sink, check=True)
        command.append(time.perf_counter() - started)

        started = time.perf_counter()
        table = ombrelta.grid(**GRID, jobs=options.jobs)
        module.append(time.perf_counter() - started)
        rows = len(table)
        del table

    lines = 0
    with subprocess.Popen([options.design, "--jobs", str(options.jobs), *ARGUMENTS], stdout=subprocess.PIPE) as run:
        while chunk := run.stdout.read(1 << 20):
            lines += chunk.count(b"\n")
    if lines != rows + 1:
        raise SystemExit(f"the command wrote {lines - 1} rows, the module made {rows}")
    print(f"grid of {rows} rows on {options.jobs} threads, best of {options.repeats}:")
    print(f"  ombrelta-design --csv  {min(command):7.3f} s")
    print(f"  ombrelta.grid()        {min(module):7.3f} s")
    print(f"  ratio                  {min(module) / min(command):7.2f}  (goal <= 1.5)")


if __name__ == "__main__":
    main()
