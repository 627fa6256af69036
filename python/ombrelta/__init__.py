"""ombrelta: offset dual-reflector antennas designed from Python.

The engine of ``ombrelta-design`` behind three calls, which take the command line's values as
keywords and give what its ``--json`` and ``--csv`` give:

    design(Dm=1.2, F=0.9, Te=12, Lm=0.5, unit="m")   -> [Design, ...], one per solution
    sweep(To=(40, 50, 1), Dm=1.2, F=0.9, Te=12)      -> NumPy structured array, one row per design
    grid(To=(40, 50, 1), F=(0.8, 1, 0.1), ...)       -> the same over two swept parameters

Every value goes to the engine as the text the command line would read: a number as the shortest
decimal that reads back to it (``repr``), a string as it is ("20cm", "12GHz"). So a value the
command line refuses is refused here with its words, as a ValueError; a value of a wrong type is
a TypeError. A point that gives no design raises NoDesign, with why and where designs exist.
"""

import json as _json
import numbers as _numbers

import numpy as _np

from ._ombrelta import Request as _Request
from ._ombrelta import most_jobs as _most_jobs

__all__ = ["design", "sweep", "grid", "Design", "NoDesign", "PARAMETERS", "DEFAULT_MAX_ROWS"]

#: The six primary parameters, as the command line names them; any four fix a design (but Dm F To Ds).
PARAMETERS = ("Dm", "F", "To", "Ds", "Te", "Lm")

#: The most rows sweep() and grid() make unless max_rows says otherwise: some 400 bytes a row, so
#: about 4 GB at most. The command line's own bound on a run's rows holds above it.
DEFAULT_MAX_ROWS = 10_000_000

# The quantities of a design by the names of its parameters, beside their record names.
_ALIASES = {"Dm": "DM", "To": "THO", "Ds": "DS", "Te": "THE", "Lm": "DISTM", "e": "ECC"}


class NoDesign(Exception):
    """The values give no design: ``why`` says why, ``feasible`` where each prescribed value would
    give one, {"DS": [(0.31, 0.52)], ...} (None for an end at the bound of its domain), as the
    JSON's "why" and "feasible"; ``result`` is that JSON object."""

    def __init__(self, why, feasible, result):
        super().__init__(why)
        self.why = why
        self.feasible = feasible
        self.result = result


def _number_text(name, value):
    """A value as the command line reads it: a string as typed, an integer in decimal, any other
    real as the shortest decimal that reads back to the same double ("nan" and "inf" included,
    which the engine refuses in its words)."""
    if isinstance(value, str):
        return value
    if isinstance(value, bool) or not isinstance(value, _numbers.Real):
        raise TypeError(f"{name}: a number or a string, not {type(value).__name__} {value!r}")
    if isinstance(value, _numbers.Integral):
        return str(int(value))
    return repr(float(value))


def _sweep_text(name, value):
    """A swept value, (start, stop, step) or "START:STOP:STEP", as --sweep NAME=START:STOP:STEP."""
    if isinstance(value, str):
        return f"{name}={value}"
    if not isinstance(value, (tuple, list)) or len(value) != 3:
        raise TypeError(f"{name}: a sweep is (start, stop, step), not {value!r}")
    return f"{name}=" + ":".join(_number_text(name, v) for v in value)


def _option_text(name, value):
    return "" if value is None else _number_text(name, value)


def _request(values, *, CLR, unit, family, compensated, frequency_GHz, frequency, wavelength, horn,
             feed_taper, feed_q, check, solver, blockage_tolerance, sweeps=()):
    """The engine's request of the keywords; ValueError in the command line's words."""
    for name, flag in (("compensated", compensated), ("check", check)):
        if not isinstance(flag, bool):
            raise TypeError(f"{name}: True or False, not {flag!r}")
    for name, text in (("unit", unit), ("family", family), ("solver", solver)):
        if text is not None and not isinstance(text, str):
            raise TypeError(f"{name}: a string, not {type(text).__name__} {text!r}")
    if frequency_GHz is not None and frequency is not None:
        raise ValueError("frequency_GHz and frequency both give the frequency: give one of them")
    if frequency_GHz is not None:
        if isinstance(frequency_GHz, str):
            raise TypeError(f"frequency_GHz: a number (frequency takes a text with its unit), not {frequency_GHz!r}")
        frequency = _number_text("frequency_GHz", frequency_GHz)
    text = {
        "family": family if family is not None else "cassegrain",
        "compensated": compensated,
        "values": [f"{name}={_number_text(name, v)}" for name, v in values.items() if v is not None],
        "sweeps": list(sweeps),
        "unit": unit or "",
        "solver": solver if solver is not None else "complete",
        "check": check,
        "blockage_tolerance": _option_text("blockage_tolerance", blockage_tolerance),
        "frequency": _option_text("frequency", frequency),
        "wavelength": _option_text("wavelength", wavelength),
        "horn": _option_text("horn", horn),
        "feed_taper": _option_text("feed_taper", feed_taper),
        "feed_q": _option_text("feed_q", feed_q),
    }
    if CLR is not None:
        text["values"].append(f"CLR={_number_text('CLR', CLR)}")
    return _Request(text)


def _jobs(jobs):
    if isinstance(jobs, bool) or not isinstance(jobs, _numbers.Integral):
        raise TypeError(f"jobs: a whole number, not {jobs!r}")
    if not 0 <= jobs <= _most_jobs:
        raise ValueError(f"jobs: 0 (one thread per CPU) to {_most_jobs}, not {jobs}")
    return int(jobs)


def design(Dm=None, F=None, To=None, Ds=None, Te=None, Lm=None, *, CLR=None, unit=None,
           family="cassegrain", compensated=False, frequency_GHz=None, frequency=None,
           wavelength=None, horn=None, feed_taper=None, feed_q=None, check=False,
           solver="complete", blockage_tolerance=None, jobs=0):
    """The designs of four of the six parameters (angles in degrees, lengths in ``unit``), one
    Design per solution, ascending THS, as ``ombrelta-design --json`` gives them; raises
    NoDesign when they give none, ValueError for a request the command line refuses.

    CLR is the clearance margin; ``family`` "cassegrain" or "gregorian", ``compensated`` the
    family's compensated form; the antenna figures' inputs are ``frequency_GHz`` (a number in
    GHz, or ``frequency`` as text with its unit, "12GHz"), ``wavelength``, ``horn``, ``feed_taper``
    (dB, below 0) or ``feed_q``; ``check`` the ray-trace checks (``blockage_tolerance`` in
    percent); ``solver`` "complete" or "dialogue"."""
    request = _request(dict(Dm=Dm, F=F, To=To, Ds=Ds, Te=Te, Lm=Lm), CLR=CLR, unit=unit, family=family,
                       compensated=compensated, frequency_GHz=frequency_GHz, frequency=frequency,
                       wavelength=wavelength, horn=horn, feed_taper=feed_taper, feed_q=feed_q, check=check,
                       solver=solver, blockage_tolerance=blockage_tolerance)
    rows = request.solve(_jobs(jobs))
    designs = [Design(row) for row in rows]
    if len(designs) == 1 and designs[0]._dict.get("solutions") == 0:
        result = designs[0].to_dict()
        feasible = {name: [tuple(interval) for interval in intervals]
                    for name, intervals in result["feasible"].items()}
        raise NoDesign(result["why"], feasible, result)
    return designs


class Design:
    """One design, as the command line's JSON object of it (``to_dict()``); each of its keys is an
    attribute, and so is each quantity (DM, THO, ..., or by the parameters' names Dm, To, Ds, Te,
    Lm, and e for ECC). In a notebook it draws itself (its section, to scale)."""

    def __init__(self, row):
        self._row = row
        self._dict = _json.loads(row.json)

    def to_dict(self):
        """The JSON object of ``ombrelta-design --json`` (a fresh copy)."""
        return _json.loads(self._row.json)

    def json(self):
        """That object's text, byte for byte the command line's line (without its line break)."""
        return self._row.json

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        quantities = self._dict.get("quantities") or {}
        key = _ALIASES.get(name, name)
        if key in quantities:
            return quantities[key]
        if name in self._dict:
            return self._dict[name]
        raise AttributeError(f"a design has no {name!r}")

    def __dir__(self):
        return sorted(set(super().__dir__()) | set(self._dict) | set(self._dict.get("quantities") or {})
                      | set(_ALIASES))

    def __repr__(self):
        q = self._dict.get("quantities") or {}
        numbers = " ".join(f"{k}={v:.6g}" for k, v in q.items() if isinstance(v, (int, float)))
        solution = self._dict.get("solution")
        which = f", solution {solution} of {self._dict['solutions']}" if solution is not None else ""
        return f"<Design {self._dict.get('family')}{which}, {self._dict.get('status')}: {numbers}>"

    def svg(self, three_d=False):
        """The picture as SVG text: the section in the plane of symmetry to scale, or with
        ``three_d`` both reflectors in three dimensions (the command line's --svg and --view 3d);
        empty when it cannot be drawn (a coordinate not finite, a design that cannot be meshed)."""
        if not isinstance(three_d, bool):
            raise TypeError(f"three_d: True or False, not {three_d!r}")
        return self._row.picture_svg(three_d)

    def _repr_svg_(self):
        return self._row.picture_svg(False) or None

    def mesh(self, tolerance=None):
        """Both reflectors' triangle meshes, {"main_reflector": {"vertices": float64 (n, 3),
        "faces": uint32 (m, 3)}, "subreflector": {...}}, in the frame of geometry["frame_3d"],
        each triangle counter-clockwise seen from the reflecting side. ``tolerance`` is the
        chord's largest distance from the surface, a length as --mesh-tolerance takes it (none:
        the mesher's default). ValueError when the design cannot be meshed."""
        return self._row.mesh(_option_text("tolerance", tolerance))

    def mesh_file(self, format="obj", tolerance=None):
        """A mesh file's bytes as --stl, --obj or --rims write it: ``format`` "stl-main",
        "stl-sub", "obj" or "rims"."""
        if not isinstance(format, str):
            raise TypeError(f"format: a string, not {format!r}")
        return self._row.mesh_file(format, _option_text("tolerance", tolerance))

    def pattern(self, phi=None, theta_max=None, theta_step=None, uv=None, polarisation=None,
                directivity=True, jobs=0):
        """The radiation pattern by physical optics, with the design's wavelength and feed (design()
        needs frequency_GHz or wavelength, and feed_taper or feed_q), as --pattern computes it:
        {"phi": the cuts' azimuths (deg), "theta": their points' θ (deg), "co_dBi", "cross_dBi",
        "co_phase", "cross_phase": (cuts, points) arrays, "figures": the JSON's "pattern" object of
        it (its inputs and figures, each cut's under "cuts"), and "uv" ({"u", "v", "co_dBi", ...},
        (N, N) arrays) with ``uv``=N}. ``phi`` is a list of azimuths or a text "0,45,90"; ``directivity`` False leaves
        out the integral over the sphere."""
        options = []
        if phi is not None:
            if not isinstance(phi, str):
                if isinstance(phi, _numbers.Real):
                    phi = [phi]
                phi = ",".join(_number_text("phi", p) for p in phi)
            options.append(("--phi", phi))
        for flag, name, value in (("--theta-max", "theta_max", theta_max), ("--theta-step", "theta_step", theta_step),
                                  ("--uv", "uv", uv), ("--polarisation", "polarisation", polarisation)):
            if value is not None:
                options.append((flag, _number_text(name, value)))
        if not isinstance(directivity, bool):
            raise TypeError(f"directivity: True or False, not {directivity!r}")
        pattern = self._row.pattern(options, not directivity, _jobs(jobs))
        pattern["figures"] = _json.loads(pattern.pop("figures_json"))
        return pattern


def _table(kwargs, axes):
    """The rows of a sweep (axes 1) or a grid (axes 2) as a structured array."""
    jobs = _jobs(kwargs.pop("jobs", 0))
    max_rows = kwargs.pop("max_rows", DEFAULT_MAX_ROWS)
    if isinstance(max_rows, bool) or not isinstance(max_rows, _numbers.Integral) or max_rows < 1:
        raise TypeError(f"max_rows: a whole number above 0, not {max_rows!r}")
    options = {name: kwargs.pop(name, default) for name, default in _TABLE_OPTIONS.items()}
    values, sweeps = {}, []
    for name, value in kwargs.items():
        if name not in PARAMETERS:
            raise TypeError(f"unknown keyword {name!r}: the parameters are {' '.join(PARAMETERS)}")
        if isinstance(value, (tuple, list)) or (isinstance(value, str) and ":" in value):
            sweeps.append(_sweep_text(name, value))
        else:
            values[name] = value
    if len(sweeps) != axes:
        what = "one swept parameter, (start, stop, step)" if axes == 1 else "two swept parameters, each (start, stop, step)"
        raise TypeError(f"{'sweep' if axes == 1 else 'grid'}() takes {what}; {len(sweeps)} given")
    request = _request(values, sweeps=sweeps, **options)
    raw, names, formats, offsets, itemsize = request.table(jobs, int(max_rows))
    dtype = _np.dtype({"names": names, "formats": formats, "offsets": offsets, "itemsize": itemsize})
    return raw.view(dtype)


_TABLE_OPTIONS = dict(CLR=None, unit=None, family="cassegrain", compensated=False, frequency_GHz=None,
                      frequency=None, wavelength=None, horn=None, feed_taper=None, feed_q=None, check=False,
                      solver="complete", blockage_tolerance=None)


def sweep(**kwargs):
    """The designs along one swept parameter, given as (start, stop, step) (or "START:STOP:STEP"),
    the other three given values; the keywords of design() besides, and ``jobs`` (0: every core)
    and ``max_rows`` (DEFAULT_MAX_ROWS). A NumPy structured array, one row per design, or per
    point with none, in the command line's row order: the numeric columns of its --csv, by the
    same names (row, option, DM ... XCEN, point, solution, solutions, branch, the antenna figures,
    alpha, beta, F2_gap, horn_gap, and with check ``check``), float64 but for the whole numbers
    (int64); an empty field is not a number (the whole numbers: 0), true and false are 1 and 0
    (check: PASS 1, FAIL 0), and ``status`` is the status's word. Solved on ``jobs`` threads with
    the interpreter's lock released."""
    return _table(kwargs, 1)


def grid(**kwargs):
    """sweep() over two swept parameters: the first given is the outer one, as the command line's
    first --sweep."""
    return _table(kwargs, 2)
