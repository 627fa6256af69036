"""What the module's tests share: the built ombrelta-design beside the module, run as a user runs it."""

import csv
import io
import math
import os
import pathlib
import subprocess

ROOT = pathlib.Path(__file__).resolve().parents[2]

# CTest names the built command; by hand, the default build's.
DESIGN = os.environ.get("OMBRELTA_DESIGN", str(ROOT / "build" / "cli" / "ombrelta-design"))

PREFIX = "ombrelta-design: "


def run(*args, cwd=None):
    """ombrelta-design with `args`: its status, standard output and standard error."""
    done = subprocess.run([DESIGN, *args], capture_output=True, encoding="utf-8", cwd=cwd, timeout=120, check=False)
    return done.returncode, done.stdout, done.stderr


def json_lines(*args):
    """The lines of --json, without their line breaks."""
    status, out, err = run("--json", *args)
    assert status in (0, 4), err  # 4: a point with no design
    return out.splitlines()


def usage_error(*args):
    """What the command line's usage error says, without the program's name before it and the usage
    lines after it."""
    status, out, err = run(*args)
    assert status == 2 and out == "", (status, out, err)
    assert err.startswith(PREFIX), err
    return err[len(PREFIX):err.index("\nUsage: ")]


def csv_rows(*args):
    """The header and rows of --csv."""
    status, out, err = run("--csv", *args)
    assert status in (0, 4), err
    rows = list(csv.reader(io.StringIO(out)))
    return rows[0], rows[1:]


def csv_number(field):
    """A CSV field as the table holds it: a number, true and false as 1 and 0, an empty field none."""
    words = {"": math.nan, "true": 1.0, "false": 0.0, "PASS": 1.0, "FAIL": 0.0}
    return words[field] if field in words else float(field)


def same(a, b):
    """Equal, or both not a number."""
    return a == b or (isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b))
