"""sweep() and grid(): the numeric columns of ombrelta-design --csv, row for row."""

import math

import numpy as np
import pytest

import ombrelta
from support import csv_number, csv_rows, same

TEXT_COLUMNS = {"warnings", "length_unit", "solver", "family", "failed"}
WHOLE_COLUMNS = {"row", "option", "point", "solution", "solutions", "branch"}

# Each table as keywords and as the command line types it.
TABLES = [
    # Two solutions at some points, none at others: empty solution and branch fields.
    (ombrelta.sweep, dict(Lm=(0.1, 0.9, 0.05), Dm=1.2, F=0.9, Te=12, unit="m", compensated=True, frequency_GHz=12),
     "--sweep Lm=0.1:0.9:0.05 Dm=1.2 F=0.9 Te=12 --unit m --compensated --frequency 12"),
    # A grid, the first sweep outermost, with the checks and the feed's figures.
    (ombrelta.grid, dict(To=(40, 50, 2.5), F=(0.8, 1.2, 0.1), Ds=0.2, Te=15, unit="m", check=True,
                         frequency_GHz=12, horn=0.05, feed_taper=-10),
     "--sweep To=40:50:2.5 --sweep F=0.8:1.2:0.1 Ds=0.2 Te=15 --unit m --check --frequency 12 --horn 0.05 "
     "--feed-taper -10"),
    # The dialogue's floats, and a sweep given as text.
    (ombrelta.sweep, dict(To="30:60:0.7", F=0.9, Ds=0.21, Te=15.1, solver="dialogue"),
     "--sweep To=30:60:0.7 F=0.9 Ds=0.21 Te=15.1 --solver dialogue"),
    (ombrelta.grid, dict(To=(30, 60, 3), Te=(10, 20, 2), Dm=1, F=1, family="gregorian"),
     "--family gregorian --sweep To=30:60:3 --sweep Te=10:20:2 Dm=1 F=1"),
    # A unit with quotes and a comma, which the warnings carry: quoted fields with doubled quotes
    # that the columns after them must not slip over.
    (ombrelta.sweep, dict(To=(40, 44, 1), Dm=1.2, F=0.9, Te=12, unit='in "x", y'),
     ["--sweep", "To=40:44:1", "Dm=1.2", "F=0.9", "Te=12", "--unit", 'in "x", y']),
]


@pytest.mark.parametrize("call,keywords,command", TABLES,
                         ids=[c if isinstance(c, str) else " ".join(c) for _, _, c in TABLES])
def test_table_is_the_command_lines_csv(call, keywords, command):
    table = call(**keywords)
    header, rows = csv_rows(*(command.split() if isinstance(command, str) else command))
    assert list(table.dtype.names) == [name for name in header if name not in TEXT_COLUMNS]
    assert len(table) == len(rows)
    for name in table.dtype.names:
        column = [row[header.index(name)] for row in rows]
        if name == "status":
            assert table[name].tolist() == column
        elif name in WHOLE_COLUMNS:
            assert table[name].dtype == np.int64
            assert table[name].tolist() == [int(f) if f else 0 for f in column], name
        else:
            assert table[name].dtype == np.float64
            got = table[name].tolist()
            expected = [csv_number(f) for f in column]
            assert all(same(a, b) for a, b in zip(got, expected)), name


def test_rows_points_and_branches():
    table = ombrelta.sweep(Lm=(0.1, 0.9, 0.05), Dm=1.2, F=0.9, Te=12, compensated=True)
    assert table["row"].tolist() == list(range(1, len(table) + 1))
    # Every point from 1 to the sweep's 17, twice where it gives two solutions.
    points = table["point"]
    assert sorted(set(points.tolist())) == list(range(1, 18))
    two = table[table["solutions"] == 2]
    assert len(two) > 0 and set(two["solution"].tolist()) == {1, 2}
    none = table[table["solutions"] == 0]
    assert len(none) > 0 and set(none["status"].tolist()) == {"no design"}
    assert np.all(np.isnan(none["THO"])) and np.all(none["branch"] == 0)
    # The prescribed values as typed: Lm along the sweep, Dm, F and Te as given.
    assert np.all(two["DM"] == 1.2) and np.all(two["THE"] == 12)
    assert np.allclose(table["DISTM"][table["solutions"] > 0], 0.1 + 0.05 * (points[table["solutions"] > 0] - 1),
                       rtol=0, atol=1e-15)


def test_max_rows_bounds_a_table_before_and_while_it_is_made():
    # 101 × 101 points, refused before anything is solved.
    with pytest.raises(ValueError, match="10201 points, more than max_rows=10000"):
        ombrelta.grid(To=(30, 60, 0.3), F=(1, 2, 0.01), Ds=0.2, Te=15, max_rows=10000)
    # 17 points give more rows than that: some give two solutions.
    with pytest.raises(ValueError, match="more than max_rows=18"):
        ombrelta.sweep(Lm=(0.1, 0.9, 0.05), Dm=1.2, F=0.9, Te=12, compensated=True, max_rows=18)
    assert len(ombrelta.sweep(Lm=(0.1, 0.9, 0.05), Dm=1.2, F=0.9, Te=12, compensated=True, max_rows=10**6)) > 18
