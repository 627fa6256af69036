"""design(): the same designs as ombrelta-design --json, attributes, pictures, meshes and pattern."""

import json
import math
import pathlib
import re

import numpy as np
import pytest

import ombrelta
from support import json_lines, run

# Each request as keywords and as the command line types it.
REQUESTS = [
    # The compensated Cassegrain with its frequency: two solutions.
    (dict(Dm=1.2, F=0.9, Te=12, Lm=0.5, unit="m", family="cassegrain", compensated=True, frequency_GHz=12),
     "Dm=1.2 F=0.9 Te=12 Lm=0.5 --unit m --family cassegrain --compensated --frequency 12"),
    # Option 1 with the feed's inputs and the checks.
    (dict(F=1, To=45, Ds=0.2, Te=15, unit="m", frequency_GHz=12, horn=0.05, feed_taper=-10, check=True),
     "F=1 To=45 Ds=0.2 Te=15 --unit m --frequency 12 --horn 0.05 --feed-taper -10 --check"),
    # A third written out to 16 digits: the value goes over in full, not rounded to fewer.
    (dict(Dm=1 / 3, F=0.3, Te=12, Lm=0.15, unit="m", wavelength=0.025, feed_q=20),
     "Dm=0.3333333333333333 F=0.3 Te=12 Lm=0.15 --unit m --wavelength 0.025 --feed-q 20"),
    # Numbers Python writes with an exponent, which the reader takes as typed.
    (dict(Dm=1.2e-05, F=9e-06, Te=12, Lm=5e-06), "Dm=1.2e-05 F=9e-06 Te=12 Lm=5e-06"),
    (dict(Dm=1.2e16, F=0.9e16, Te=12, Lm=0.5e16), "Dm=1.2e+16 F=9e+15 Te=12 Lm=5e+15"),
    # Values as text: a length with its own unit, a frequency with its.
    (dict(Dm=1.2, F=0.9, Te=12, Ds="20cm", unit="m", frequency="12GHz"),
     "Dm=1.2 F=0.9 Te=12 Ds=20cm --unit m --frequency 12GHz"),
    (dict(Dm=1, F=1, To=40, Te=12, CLR=0.3, family="gregorian", compensated=True),
     "--family gregorian --compensated Dm=1 F=1 To=40 Te=12 CLR=0.3"),
    # A family's design checked by its own tracer, with the horn's blockage tolerance.
    (dict(Dm=1.2, F=0.9, Te=12, Lm=0.5, unit="m", compensated=True, check=True, horn=0.05, blockage_tolerance=2),
     "Dm=1.2 F=0.9 Te=12 Lm=0.5 --unit m --compensated --check --horn 0.05 --blockage-tolerance 2"),
    # The dialogue's float solver, whose numbers are floats written as their shortest decimals.
    (dict(F=0.9, To=45.3, Ds=0.21, Te=15.1, solver="dialogue"), "F=0.9 To=45.3 Ds=0.21 Te=15.1 --solver dialogue"),
]


@pytest.mark.parametrize("keywords,command", REQUESTS, ids=[c for _, c in REQUESTS])
def test_designs_are_the_command_lines_json(keywords, command):
    designs = ombrelta.design(**keywords)
    lines = json_lines(*command.split())
    assert [d.json() for d in designs] == lines
    assert [d.to_dict() for d in designs] == [json.loads(line) for line in lines]


def test_attributes_are_the_jsons_keys_and_quantities():
    first, second = ombrelta.design(Dm=1.2, F=0.9, Te=12, Lm=0.5, unit="m", compensated=True)
    d = first.to_dict()
    assert (first.solution, first.solutions, second.solution) == (1, 2, 2)
    assert first.family == d["family"] == "compensated Cassegrain"
    assert (first.alpha, first.beta, first.status, first.warnings) == (d["alpha"], d["beta"], d["status"], d["warnings"])
    for name, value in d["quantities"].items():
        assert getattr(first, name) == value
    # The parameters by their own names.
    assert (first.Dm, first.To, first.Te, first.Lm) == (first.DM, first.THO, first.THE, first.DISTM)
    assert (first.Dm, first.F, first.Te, first.Lm) == (1.2, 0.9, 12, 0.5)
    with pytest.raises(AttributeError):
        first.no_such_key
    # A copy: changing it changes nothing.
    d["quantities"]["DM"] = 7
    assert first.to_dict()["quantities"]["DM"] == 1.2


def test_no_design_raises_with_why_and_where():
    with pytest.raises(ombrelta.NoDesign) as caught:
        ombrelta.design(Dm=1, F=3, Te=17, Ds=0.3)
    (line,) = json_lines("Dm=1", "F=3", "Te=17", "Ds=0.3")
    expected = json.loads(line)
    e = caught.value
    assert str(e) == e.why == expected["why"] == "Te 17° is not below THS 9.314°: a Cassegrain subreflector needs Te < THS"
    assert e.feasible == {k: [tuple(i) for i in v] for k, v in expected["feasible"].items()}
    assert e.feasible["DM"] == [(expected["feasible"]["DM"][0][0], None)]  # no end above
    assert e.result == expected


def test_pictures_are_the_command_lines_svg(tmp_path):
    (d,) = ombrelta.design(F=1, To=45, Ds=0.2, Te=15, unit="m")
    run("F=1", "To=45", "Ds=0.2", "Te=15", "--unit", "m", "--svg", str(tmp_path / "section.svg"))
    run("F=1", "To=45", "Ds=0.2", "Te=15", "--unit", "m", "--svg", str(tmp_path / "view.svg"), "--view", "3d")
    assert d.svg() == d._repr_svg_() == (tmp_path / "section.svg").read_text()
    assert d.svg(three_d=True) == (tmp_path / "view.svg").read_text()


def test_mesh_lies_on_the_paraboloid_and_is_the_obj_files(tmp_path):
    (d,) = ombrelta.design(F=1, To=45, Ds=0.2, Te=15, unit="m")
    mesh = d.mesh()
    main, sub = mesh["main_reflector"], mesh["subreflector"]
    for part in (main, sub):
        assert part["vertices"].dtype == np.float64 and part["vertices"].shape[1] == 3
        assert part["faces"].dtype == np.uint32 and part["faces"].shape[1] == 3
        assert part["faces"].max() < len(part["vertices"])
    # In the frame of frame_3d the paraboloid's vertex lies at (0, -XCEN, 0) and its focus F above it
    # on the z axis, so each vertex of the main reflector has z = (x² + (y + XCEN)²) / 4F, and lies
    # within the rim's cylinder x² + y² <= (Dm/2)².
    x, y, z = main["vertices"].T
    assert np.allclose(z, (x**2 + (y + d.XCEN) ** 2) / (4 * d.F), rtol=0, atol=1e-12)
    assert np.all(x**2 + y**2 <= (d.DM / 2) ** 2 * (1 + 1e-12))
    assert np.isclose(np.max(np.hypot(x, y)), d.DM / 2, rtol=1e-9)
    # The same triangles as the --obj file: its vertices (main reflector first) and faces, from 1.
    run("F=1", "To=45", "Ds=0.2", "Te=15", "--unit", "m", "--obj", str(tmp_path / "a.obj"))
    text = (tmp_path / "a.obj").read_text()
    vertices = np.array([[float(v) for v in line.split()[1:]] for line in text.splitlines() if line.startswith("v ")])
    faces = np.array([[int(v.split("/")[0]) - 1 for v in line.split()[1:]]
                      for line in text.splitlines() if line.startswith("f ")])
    assert np.array_equal(vertices, np.vstack([main["vertices"], sub["vertices"]]))
    assert np.array_equal(faces, np.vstack([main["faces"], sub["faces"] + len(main["vertices"])]))
    assert d.mesh_file("obj") == (tmp_path / "a.obj").read_bytes()
    # A coarser tolerance, fewer triangles.
    assert len(d.mesh(tolerance=0.01)["main_reflector"]["faces"]) < len(main["faces"])


def test_pattern_is_the_command_lines(tmp_path):
    request = "Dm=0.3 F=0.3 Te=15 Lm=0.15 --unit m --frequency 12 --feed-taper -10".split()
    (d,) = ombrelta.design(Dm=0.3, F=0.3, Te=15, Lm=0.15, unit="m", frequency_GHz=12, feed_taper=-10)
    p = d.pattern(phi=[0, 90], theta_step=0.1, uv=5)
    (line,) = json_lines(*request, "--phi", "0,90", "--theta-step", "0.1", "--uv", "5",
                         "--pattern", str(tmp_path / "p.csv"))
    rows = [r.split(",") for r in (tmp_path / "p.csv").read_text().splitlines()[1:]]
    cuts = [r for r in rows if r[0] == "cut"]
    grid = [r for r in rows if r[0] == "uv"]
    n = len(p["theta"])
    assert p["phi"].tolist() == [0, 90] and len(cuts) == 2 * n
    assert p["theta"].tolist() == [float(r[2]) for r in cuts[:n]]
    assert p["theta"][0] == -10 and p["theta"][-1] == 10
    for k, name in enumerate(["co_dBi", "cross_dBi", "co_phase", "cross_phase"]):
        assert p[name].shape == (2, n)
        assert p[name].ravel().tolist() == [float(r[5 + k]) for r in cuts]
        assert p["uv"][name].ravel().tolist() == [float(r[5 + k]) for r in grid]
    assert p["uv"]["u"].shape == (5, 5)
    # The JSON's pattern object, each cut's figures in it, without the points --pattern-cuts adds.
    figures = json.loads(line)["pattern"]
    assert p["figures"] == figures
    assert [c["phi_deg"] for c in p["figures"]["cuts"]] == [0, 90] and p["figures"]["peak_gain_dBi"] > 20


def test_pattern_needs_the_wavelength_and_the_feed():
    (d,) = ombrelta.design(Dm=0.3, F=0.3, Te=15, Lm=0.15, unit="m")
    with pytest.raises(ValueError) as caught:
        d.pattern()
    assert str(caught.value).startswith("the radiation pattern needs the wavelength")
