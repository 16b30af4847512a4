"""A compressibility curve from the results of oedometer tests: the
compression index Cc, the recompression index Cr, the void ratio e0 and the
preconsolidation pressure.

The void ratio falls with log10 of the effective pressure along two lines
that meet at the preconsolidation pressure pc: with slope Cr below it
(recompression), with slope Cc above it (virgin compression),

    e(p) = e0 - (g(p) - g(p0)),
    g(p) = Cr log10(min(p, pc) / pc) + Cc log10(max(p, pc) / pc),

e0 being the void ratio at the reference pressure p0. The curve's strain is
the compression over the height at p0, in percent as the deck gives it:

    F(p) = 100 (e0 - e(p)) / (1 + e0) = 100 (g(p) - g(p0)) / (1 + e0).

The program reads a curve linearly in log P between its points, which is
exactly these two lines as long as pc is one of the points: it is added to
the pressures asked for when it lies between the first and the last.
"""

from __future__ import annotations

import math
from typing import Optional, Sequence

from .problem import Compressibility

__all__ = ["curve_from_consolidation"]

_MOST_CURVE_POINTS = 48


def _positive(name: str, value: float) -> float:
    value = float(value)
    if not (math.isfinite(value) and value > 0.0):
        raise ValueError(f"{name} {value!r} is not a positive number")
    return value


def curve_from_consolidation(cc: float, cr: float, e0: float, preconsolidation: float,
                             pressures: Sequence[float], *,
                             reference_pressure: Optional[float] = None, number: int = 1,
                             source: str = "") -> Compressibility:
    """The compressibility curve (strains in percent against pressures in
    KSF or KPA) of a clay with compression index cc, recompression index cr
    and void ratio e0 at reference_pressure (by default the first pressure,
    whose strain is then 0), preconsolidated to `preconsolidation`, at the
    given increasing pressures and at the preconsolidation pressure when it
    lies between them. `number` and `source` are the compressibility's.

    Raises ValueError for what no clay has: e0 of 0 or less, cr negative,
    cc below cr, a preconsolidation or reference pressure of 0 or less,
    pressures not positive or not increasing, fewer than 2 or more than 48
    points, and a strain of 100 % or more (a void ratio of 0 or less)."""
    e0 = float(e0)
    if not (math.isfinite(e0) and e0 > 0.0):
        raise ValueError(f"void ratio e0 {e0!r} is not above 0")
    cr = float(cr)
    if not (math.isfinite(cr) and cr >= 0.0):
        raise ValueError(f"recompression index Cr {cr!r} is negative or not a number")
    cc = float(cc)
    if not (math.isfinite(cc) and cc >= cr):
        raise ValueError(f"compression index Cc {cc!r} is below the recompression index "
                         f"Cr {cr!r}: a clay compresses more above its preconsolidation "
                         "pressure than below it")
    pc = _positive("preconsolidation pressure", preconsolidation)
    asked = [_positive("pressure", p) for p in pressures]
    if any(b <= a for a, b in zip(asked, asked[1:])):
        raise ValueError(f"pressures {asked!r} are not increasing")
    if asked and asked[0] < pc < asked[-1] and pc not in asked:
        asked = sorted(asked + [pc])
    if not 2 <= len(asked) <= _MOST_CURVE_POINTS:
        raise ValueError(f"{len(asked)} curve points: a curve has 2 to {_MOST_CURVE_POINTS}")
    p0 = asked[0] if reference_pressure is None else _positive("reference pressure",
                                                               reference_pressure)

    def compression(p: float) -> float:
        return cr * math.log10(min(p, pc) / pc) + cc * math.log10(max(p, pc) / pc)

    strains = [100.0 * (compression(p) - compression(p0)) / (1.0 + e0) for p in asked]
    if strains[-1] >= 100.0:
        raise ValueError(f"strain {strains[-1]:g} % at pressure {asked[-1]:g}: the void ratio "
                         "falls to 0 or below; check Cc, e0 and the pressures")
    return Compressibility(number=number, source=source, strains=strains, pressures=asked)
