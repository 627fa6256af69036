"""Bad input: ValueError in the command line's words, TypeError for a wrong type, never a crash."""

import math
import random

import pytest

import ombrelta
from support import usage_error

# Keywords, and the command line's arguments for the same request.
REFUSED = [
    (dict(Dm=math.nan, F=1, Te=12, Lm=0.5), ["Dm=nan", "F=1", "Te=12", "Lm=0.5"]),
    (dict(Dm=math.inf, F=1, Te=12, Lm=0.5), ["Dm=inf", "F=1", "Te=12", "Lm=0.5"]),
    (dict(Dm=-1.0, F=1, Te=12, Lm=0.5), ["Dm=-1.0", "F=1", "Te=12", "Lm=0.5"]),
    (dict(Dm=1, F=1, To=200, Te=12), ["Dm=1", "F=1", "To=200", "Te=12"]),
    (dict(Dm=1, F=1, To=12, Ds=0.5), ["Dm=1", "F=1", "To=12", "Ds=0.5"]),  # a set that fixes no design
    (dict(Dm=1, F=1, Te=12), ["Dm=1", "F=1", "Te=12"]),
    (dict(Dm=1, F=1, To=45, Te=12, Lm=0.5), ["Dm=1", "F=1", "To=45", "Te=12", "Lm=0.5"]),
    (dict(Dm=1e400, F=1, Te=12, Lm=0.5), ["Dm=inf", "F=1", "Te=12", "Lm=0.5"]),  # a float overflows to inf
    (dict(Dm=10**400, F=1, Te=12, Lm=0.5), ["Dm=" + "1" + "0" * 400, "F=1", "Te=12", "Lm=0.5"]),
    (dict(Dm="1\x00", F=1, Te=12, Lm=0.5), None),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, unit="\udcff"), None),  # a lone surrogate, which UTF-8 cannot hold
    (dict(Dm="", F=1, Te=12, Lm=0.5), ["Dm=", "F=1", "Te=12", "Lm=0.5"]),
    (dict(Dm="abc", F=1, Te=12, Lm=0.5), ["Dm=abc", "F=1", "Te=12", "Lm=0.5"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, frequency_GHz=12), ["Dm=1", "F=1", "Te=12", "Lm=0.5", "--frequency", "12"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, unit="m", frequency_GHz=12e9),
     ["Dm=1", "F=1", "Te=12", "Lm=0.5", "--unit", "m", "--frequency", "12000000000.0"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, feed_taper=3), ["Dm=1", "F=1", "Te=12", "Lm=0.5", "--feed-taper", "3"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, feed_taper=-10, feed_q=3),
     ["Dm=1", "F=1", "Te=12", "Lm=0.5", "--feed-taper", "-10", "--feed-q", "3"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, family="newtonian"), ["Dm=1", "F=1", "Te=12", "Lm=0.5", "--family", "newtonian"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, solver="fast"), ["Dm=1", "F=1", "Te=12", "Lm=0.5", "--solver", "fast"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, unit="m\n"), ["Dm=1", "F=1", "Te=12", "Lm=0.5", "--unit", "m\n"]),
    (dict(Dm=1, F=1, Te=12, Lm=0.5, CLR=math.nan), ["Dm=1", "F=1", "Te=12", "Lm=0.5", "CLR=nan"]),
]


@pytest.mark.parametrize("keywords,arguments", REFUSED, ids=[repr(k) for k, _ in REFUSED])
def test_refused_in_the_command_lines_words(keywords, arguments):
    with pytest.raises(ValueError) as caught:
        ombrelta.design(**keywords)
    if arguments is not None:
        assert str(caught.value) == usage_error(*arguments)


SWEEPS_REFUSED = [
    # More rows than a run may have, and a step that does not move the value.
    (ombrelta.sweep, dict(To=(1, 1000000, 0.0001), Dm=1, F=1, Te=3), ["--sweep", "To=1:1000000:0.0001", "Dm=1", "F=1", "Te=3"]),
    (ombrelta.sweep, dict(To=(40, 50, 0), Dm=1, F=1, Te=3), ["--sweep", "To=40:50:0", "Dm=1", "F=1", "Te=3"]),
    (ombrelta.sweep, dict(To=(40, 50, math.nan), Dm=1, F=1, Te=3), ["--sweep", "To=40:50:nan", "Dm=1", "F=1", "Te=3"]),
    (ombrelta.grid, dict(To=(1, 179, 0.001), F=(1, 100000, 0.01), Dm=1, Te=3),
     ["--sweep", "To=1:179:0.001", "--sweep", "F=1:100000:0.01", "Dm=1", "Te=3"]),
]


@pytest.mark.parametrize("call,keywords,arguments", SWEEPS_REFUSED, ids=[" ".join(a) for _, _, a in SWEEPS_REFUSED])
def test_sweeps_refused_in_the_command_lines_words(call, keywords, arguments):
    with pytest.raises(ValueError) as caught:
        call(**keywords)
    assert str(caught.value) == usage_error(*arguments)


def test_a_set_that_fixes_no_design_names_the_sets_that_do():
    with pytest.raises(ValueError) as caught:
        ombrelta.design(Dm=math.nan, F=1, Te=12, Lm=0.5)
    lines = str(caught.value).splitlines()
    assert lines[0] == '"nan" in "Dm=nan" is not a number'
    assert "  option 1: F To Ds Te  (F THO DS THE)" in lines


WRONG_TYPES = [
    (ombrelta.design, dict(Dm=[1], F=1, Te=12, Lm=0.5)),
    (ombrelta.design, dict(Dm=True, F=1, Te=12, Lm=0.5)),
    (ombrelta.design, dict(Dm=1j, F=1, Te=12, Lm=0.5)),
    (ombrelta.design, dict(Dm=object(), F=1, Te=12, Lm=0.5)),
    (ombrelta.design, dict(Dm=1, F=1, Te=12, Lm=0.5, unit=3)),
    (ombrelta.design, dict(Dm=1, F=1, Te=12, Lm=0.5, compensated="yes")),
    (ombrelta.design, dict(Dm=1, F=1, Te=12, Lm=0.5, check=None)),
    (ombrelta.design, dict(Dm=1, F=1, Te=12, Lm=0.5, frequency_GHz="12")),
    (ombrelta.design, dict(Dm=1, F=1, Te=12, Lm=0.5, jobs=1.5)),
    (ombrelta.sweep, dict(To=(40, 50), Dm=1, F=1, Te=3)),
    (ombrelta.sweep, dict(To=(40, 50, 1), Dm=1, F=1, Te=3, Ds=(1, 2, 1))),  # two sweeps in a sweep
    (ombrelta.grid, dict(To=(40, 50, 1), Dm=1, F=1, Te=3)),  # one in a grid
    (ombrelta.sweep, dict(To=(40, 50, 1), Dm=1, F=1, Te=3, colour="red")),
    (ombrelta.sweep, dict(To=(40, 50, 1), Dm=1, F=1, Te=3, max_rows=0)),
    (ombrelta.sweep, dict(To=(40, 50, None), Dm=1, F=1, Te=3)),
]


@pytest.mark.parametrize("call,keywords", WRONG_TYPES, ids=[repr(k) for _, k in WRONG_TYPES])
def test_wrong_types_are_type_errors(call, keywords):
    with pytest.raises(TypeError):
        call(**keywords)


def test_the_frequency_given_twice():
    with pytest.raises(ValueError, match="frequency_GHz and frequency both give the frequency"):
        ombrelta.design(Dm=1, F=1, Te=12, Lm=0.5, unit="m", frequency_GHz=12, frequency="12GHz")


def test_jobs_out_of_range():
    with pytest.raises(ValueError, match="jobs"):
        ombrelta.design(Dm=1, F=1, Te=12, Lm=0.5, jobs=-1)
    with pytest.raises(ValueError, match="jobs"):
        ombrelta.design(Dm=1, F=1, Te=12, Lm=0.5, jobs=10**6)


def test_mesh_tolerance_refused_in_the_command_lines_words(tmp_path):
    (d,) = ombrelta.design(F=1, To=45, Ds=0.2, Te=15)
    for tolerance, text in ((0, "0"), (-1, "-1"), (math.nan, "nan"), (math.inf, "inf"), ("fine", "fine")):
        with pytest.raises(ValueError) as caught:
            d.mesh(tolerance)
        assert str(caught.value) == usage_error("F=1", "To=45", "Ds=0.2", "Te=15", "--obj", str(tmp_path / "a.obj"),
                                                "--mesh-tolerance", text)
    with pytest.raises(TypeError):
        d.mesh([0.1])
    with pytest.raises(ValueError):
        d.mesh_file("step")


def test_a_design_that_is_no_antenna_draws_nothing_and_has_no_mesh():
    # The dialogue's solver closes any values, and these give no finite design.
    (d,) = ombrelta.design(F=1, To=45, Ds=0.2, Te=80, solver="dialogue")
    assert d.status != "ok"
    assert d._repr_svg_() is None or d._repr_svg_().startswith("<")
    with pytest.raises(ValueError):
        d.mesh()


# Values that have broken readers: not numbers, numbers past the double range, hex, a full-width
# digit, a lone surrogate (no UTF-8), bytes, a NUL, and the types a notebook has at hand.
ODD_VALUES = [math.nan, -math.inf, -0.0, 5e-324, 1.7976931348623157e308, 10**30, -(10**30), 0, "", " 1", "1e999",
              "0x10", "１", "\udcff", "1\x00", "nan", "1,5", "1e-400", b"1", None, [1], (1, 2, 3), 1j, True]
KEYWORDS = ["Dm", "F", "To", "Ds", "Te", "Lm", "CLR", "unit", "family", "solver", "frequency_GHz", "frequency",
            "wavelength", "horn", "feed_taper", "feed_q", "blockage_tolerance", "check", "compensated", "jobs"]


def test_no_input_crashes_the_module():
    # A good request with one or two of its values replaced by odd ones: whatever comes back is a
    # list of designs or one of the documented exceptions.
    rng = random.Random(25)
    base = dict(F=1, To=45, Ds=0.2, Te=15, unit="m")
    for _ in range(400):
        keywords = dict(base)
        for _ in range(rng.choice((1, 2))):
            keywords[rng.choice(KEYWORDS)] = rng.choice(ODD_VALUES)
        try:
            designs = ombrelta.design(**keywords)
            assert all(isinstance(d.to_dict(), dict) for d in designs)
        except (ValueError, TypeError, ombrelta.NoDesign):
            pass
    for _ in range(100):
        start, stop, step = (rng.choice(ODD_VALUES + [40, 50, 1]) for _ in range(3))
        try:
            table = ombrelta.sweep(To=(start, stop, step), F=1, Ds=0.2, Te=15, max_rows=10000)
            assert len(table) <= 10000
        except (ValueError, TypeError):
            pass
