"""An embankment with side slopes as loaded rectangles stacked one on another.

A fill of height H and unit weight g, with a crest of width c and side slopes
of s horizontal to 1 vertical, loads the ground with a trapezoid: g H under
the crest, falling linearly to 0 over s H on either side, on a base of width
B = c + 2 s H. Cut into N steps of height H / N, step k (1 at the bottom) is
a rectangle as wide as the fill at the step's foot,

    width_k = B - 2 s (k - 1) H / N,    loading = g H / N,

all centred on the embankment's axis and as long as the embankment. Their
loadings add up to g H under the crest and the bottom step covers the base,
so the stack is the trapezoid's pressure seen as a staircase, never below it,
that closes on it as N grows (the stack carries s H**2 / N per unit length more
than the fill). Each rectangle is the elastic solution of its uniform load,
so the sum is the elastic solution of the staircase.
"""

from __future__ import annotations

import math
from typing import List, Tuple

from .problem import RECTANGLE, LoadedArea

__all__ = ["embankment_areas"]

_SI_UNITS = 2
_MOST_AREAS = 50
_ID_WIDTH = 4


def _pressure_per_height(unit_system: int) -> float:
    """The loading in KSF or KPA of one length unit of fill of unit weight 1
    in LB/FT**3 or KN/M**3."""
    return 1.0 if unit_system == _SI_UNITS else 0.001


def _plan(length: float, width: float, direction: float) -> Tuple[float, float, float]:
    """x_length, y_length and slope of a rectangle whose long axis runs at
    `direction` degrees counter-clockwise from the X axis. The deck turns the
    XLEN side by a tangent, which cannot reach 90 degrees: an axis nearer the
    Y axis than the X axis is given as the YLEN side instead."""
    angle = math.remainder(direction, 180.0)  # -90 to 90
    if abs(angle) <= 45.0:
        return length, width, math.tan(math.radians(angle))
    across = angle - 90.0 if angle > 0 else angle + 90.0
    return width, length, math.tan(math.radians(across))


def _check(name: str, value: float, smallest: float = 0.0, strict: bool = False) -> float:
    value = float(value)
    if not math.isfinite(value) or value < smallest or (strict and value == smallest):
        bound = "above" if strict else "at least"
        raise ValueError(f"embankment {name} {value!r} is not a number {bound} {smallest:g}")
    return value


def embankment_areas(*, crest_width: float, side_slope: float, height: float,
                     unit_weight: float, length: float, unit_system: int,
                     centre: Tuple[float, float] = (0.0, 0.0), direction: float = 0.0,
                     steps: int = 4, level: float = 0.0,
                     id_prefix: str = "E") -> List[LoadedArea]:
    """The loaded rectangles (shape 1) of an embankment cut into `steps`
    steps, the bottom step first: crest_width and length in FT or M, the
    side slope as horizontal per vertical (2.0 for 2H:1V), the height in FT
    or M, the unit weight of the fill in LB/FT**3 or KN/M**3 (unit_system 1
    U.S., 2 S.I., as the problem's), the centre of the embankment in plan,
    the direction of its axis in degrees counter-clockwise from the X axis,
    and the level of its base (a layer boundary; 0, the ground, by default).
    The IDs are id_prefix followed by the step's number (E1, E2, ...).

    Add them to a problem with problem.areas += embankment_areas(...).
    Raises ValueError for sizes that make no embankment, for more steps
    than the program holds areas, and for IDs longer than 4 characters."""
    crest = _check("crest width", crest_width)
    slope = _check("side slope", side_slope)
    fill_height = _check("height", height, strict=True)
    weight = _check("unit weight", unit_weight)
    long = _check("length", length, strict=True)
    if unit_system not in (1, _SI_UNITS):
        raise ValueError(f"unit system {unit_system!r} is neither 1 (U.S.) nor 2 (S.I.)")
    if isinstance(steps, bool) or not isinstance(steps, int) or not 1 <= steps <= _MOST_AREAS:
        raise ValueError(f"{steps!r} steps: give a whole number from 1 to {_MOST_AREAS}")
    if len(f"{id_prefix}{steps}") > _ID_WIDTH:
        raise ValueError(f"the ID {id_prefix}{steps} is longer than {_ID_WIDTH} characters: "
                         "give a shorter id_prefix")
    x, y = (float(v) for v in centre)

    step_height = fill_height / steps
    base = crest + 2.0 * slope * fill_height
    loading = weight * step_height * _pressure_per_height(unit_system)
    areas = []
    for k in range(steps):
        width = base - 2.0 * slope * k * step_height
        x_length, y_length, tangent = _plan(long, width, float(direction))
        areas.append(LoadedArea(id=f"{id_prefix}{k + 1}", shape=RECTANGLE, x=x, y=y,
                                x_length=x_length, y_length=y_length, slope=tangent,
                                load=loading, elevation=float(level)))
    return areas
