"""Consolidation settlement of foundations on layered soil, from Python.

    import settle
    problem = settle.read_deck("examples/mat-on-layered-clay.dat")
    problem.compressibilities[1].strains = [1.2 * f for f in problem.compressibilities[1].strains]
    results = settle.compute(problem)
    print(results.total_settlement)        # inches, one per settlement point

`read_deck` gives the deck as plain objects (see settle.problem), `compute`
gives NumPy arrays equal bit for bit to what the foundation-settlement
program computes, prints and stores for the same deck, and `outputs` gives
the program's report, results data file and computation log. Every deck or
problem the program cannot run raises DeckError. `python3 -m settle.study`
runs Monte Carlo studies of one deck. `embankment_areas` models an
embankment with side slopes as stacked loaded rectangles, and
`curve_from_consolidation` turns oedometer results (Cc, Cr, e0, the
preconsolidation pressure) into a compressibility curve.
"""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import NamedTuple, Tuple

import numpy as np

import _settle
from _settle import DeckError

from .problem import (
    CIRCLE,
    RECTANGLE,
    Compressibility,
    Layer,
    LoadedArea,
    Point,
    Problem,
    SpreadArea,
)
from .consolidation import curve_from_consolidation
from .embankment import embankment_areas
from .files import write_files

__all__ = [
    "DeckError",
    "Problem",
    "Layer",
    "Compressibility",
    "Point",
    "LoadedArea",
    "SpreadArea",
    "RECTANGLE",
    "CIRCLE",
    "Results",
    "Outputs",
    "read_deck",
    "parse_deck",
    "compute",
    "compute_deck",
    "total_settlement",
    "outputs",
    "write_csv",
    "version",
    "embankment_areas",
    "curve_from_consolidation",
]

version = _settle.version


@dataclass(frozen=True)
class Results:
    """The computed values of a problem, all float32, indexed from 0
    (point p is problem.points[p], layer l is problem.layers[l]).

    thickness, centre_depth, overburden_pressure, initial_strain: [layer],
        the initial state of each layer (initial strain as a fraction);
    sample_depth: [sample], the depth samples, 2l the top of layer l, 2l+1
        its centre, 2l+2 its bottom;
    stress_increase: [point, sample];
    average_stress_increase: [point, layer];
    layer_settlement: [point, layer], in inches (U.S.) or millimetres (S.I.);
    total_settlement: [point];
    warnings: the warning lines the program writes on its console for the
        problem, each as printed ("warning: ..."), without its line end.
    """

    thickness: np.ndarray
    centre_depth: np.ndarray
    overburden_pressure: np.ndarray
    initial_strain: np.ndarray
    sample_depth: np.ndarray
    stress_increase: np.ndarray
    average_stress_increase: np.ndarray
    layer_settlement: np.ndarray
    total_settlement: np.ndarray
    warnings: Tuple[str, ...] = ()


class Outputs(NamedTuple):
    """The program's three output files for a problem, as text (CR LF line
    ends, form feeds between report pages)."""

    report: str
    results: str
    log: str


def read_deck(path) -> Problem:
    """Reads a deck file into a Problem. Raises DeckError with the program's
    diagnostic for a deck it cannot read (a name holding a NUL byte is an
    open failure), and for loaded areas that fail their checks (a shape code
    other than 1 or 2, a level that is not a layer boundary), listing the
    offending areas."""
    name = os.fsdecode(os.fspath(path))
    return Problem.from_values(_settle.read_deck(os.fsencode(name)), name=name)


def parse_deck(text, name: str = "deck") -> Problem:
    """Reads a deck given as text (str, taken as Latin-1, or bytes)."""
    if isinstance(text, str):
        text = text.encode("latin-1")
    return Problem.from_values(_settle.parse_deck(bytes(text), os.fsencode(name)), name=name)


def compute(problem: Problem) -> Results:
    """Computes the layer state, stress increases, average increases and
    settlements of a problem, and the warnings the program gives for it. The
    interpreter's lock is released while the library computes, so threads may
    compute problems side by side. Raises DeckError, with the program's
    diagnostic, for a problem the program would refuse or cannot compute."""
    return Results(**_settle.compute(problem))


def compute_deck(path) -> Results:
    """Reads and computes a deck file inside the library, with no Python
    objects between the reader and the computation."""
    return Results(**_settle.compute_deck(os.fsencode(os.fspath(path))))


def total_settlement(problem: Problem) -> np.ndarray:
    """The total settlement of every point only: compute(problem).total_settlement,
    without building the other arrays."""
    return _settle.totals(problem)


def outputs(problem: Problem) -> Outputs:
    """The report (Tables 1 to 7), results data file and computation log that
    the program writes for this problem."""
    report, results, log = _settle.outputs(problem)
    return Outputs(report.decode("latin-1"), results.decode("latin-1"), log.decode("latin-1"))


def write_csv(problem: Problem, prefix) -> Tuple[str, str, str]:
    """Computes a problem and writes its tables for a spreadsheet, as the
    program's --csv PREFIX does: PREFIX-layers.csv, PREFIX-points.csv and
    PREFIX-areas.csv, byte for byte the program's (RFC 4180, CR LF line
    ends, a header row naming each column with its unit). The three files
    are replaced together, each whole (files.write_files): a failed write
    leaves every one as it was. Returns the three names."""
    base = os.fsdecode(os.fspath(prefix))
    names = (base + "-layers.csv", base + "-points.csv", base + "-areas.csv")
    write_files(zip(names, _settle.csv_tables(problem)))
    return names
