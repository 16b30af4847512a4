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

Settlement with time:

    data = settle.read_consolidation("clay.con", problem)
    course = settle.consolidation(problem, data)
    print(course.total[:, 0])              # point 1's settlement at each time of the file

`read_consolidation` gives a consolidation file as plain objects (see
settle.consolidation_data), `write_consolidation` writes them back, and
`consolidation` computes the settlement of every point at every time, as the
library does; their failures raise ConsolidationError, a kind of DeckError.
"""

from __future__ import annotations

import dataclasses
import os
from dataclasses import dataclass
from typing import NamedTuple, Tuple

import numpy as np

import _settle
from _settle import ConsolidationError, DeckError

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
from .consolidation_data import (
    DAYS,
    SQUARE,
    TRIANGULAR,
    YEARS,
    Consolidation,
    DrainSet,
    LayerDrainage,
    LoadStage,
    write_consolidation,
)
from .oedometer import curve_from_consolidation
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
    "ConsolidationError",
    "Consolidation",
    "LayerDrainage",
    "DrainSet",
    "LoadStage",
    "DAYS",
    "YEARS",
    "SQUARE",
    "TRIANGULAR",
    "ConsolidationResults",
    "read_consolidation",
    "parse_consolidation",
    "write_consolidation",
    "check_consolidation",
    "consolidation",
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


@dataclass(frozen=True)
class ConsolidationResults:
    """The settlement with time of a problem, indexed from 0 (time k is
    time[k], point p is problem.points[p], layer l is problem.layers[l]).
    Settlements are float32 in inches (U.S.) or millimetres (S.I.), as the
    library stores them; degrees, pressures and times float64.

    time: [time], in the data's time unit;
    primary, secondary: [time, point, layer], the primary and secondary
        compression of each layer (0 above a point's first layer);
    layer_degree: [time, point, layer], the layer's primary compression over
        its final one;
    layer_excess: [time, point, layer], the average excess pore pressure
        over the layer (KSF or KPA);
    total_primary, total: [time, point], the primary settlement (summed in
        single precision, as Table 7) and primary with secondary;
    degree_by_settlement: [time, point], total_primary over final_primary;
    degree_by_pore_pressure: [time, point], 1 less the average excess pore
        pressure over the average stress increase applied;
    final_primary: [point], the primary settlement once every excess pore
        pressure is gone, under the loads that stay; final_layer_primary:
        [point, layer];
    time50, time90: [point], the first time at 50 and at 90 % of
        final_primary; NaN where it is not reached;
    node_depth: [node], the depths of the computation's nodes, and
        node_excess: [time, point, node], the excess pore pressure at each
        (the isochrones);
    stage_ends: the times at which a loading or a removal is complete.
    """

    time: np.ndarray
    primary: np.ndarray
    secondary: np.ndarray
    layer_degree: np.ndarray
    layer_excess: np.ndarray
    total_primary: np.ndarray
    total: np.ndarray
    degree_by_settlement: np.ndarray
    degree_by_pore_pressure: np.ndarray
    final_primary: np.ndarray
    final_layer_primary: np.ndarray
    time50: np.ndarray
    time90: np.ndarray
    node_depth: np.ndarray
    node_excess: np.ndarray
    stage_ends: np.ndarray


def read_consolidation(path, problem: Problem) -> Consolidation:
    """Reads a consolidation file for a problem with the library's reader,
    into a Consolidation whose `warnings` are the reader's. Raises
    ConsolidationError with the reader's diagnostic (unit 11, at the file's
    line) for a file it cannot read or a value its rules refuse, and
    DeckError for a problem the program would refuse."""
    name = os.fsdecode(os.fspath(path))
    values, warnings = _settle.read_consolidation(os.fsencode(name), problem)
    return Consolidation.from_values(values, name=name, warnings=warnings)


def parse_consolidation(text, problem: Problem, name: str = "consolidation file") -> Consolidation:
    """Reads a consolidation file given as text (str, taken as Latin-1, or
    bytes)."""
    if isinstance(text, str):
        text = text.encode("latin-1")
    values, warnings = _settle.parse_consolidation(bytes(text), os.fsencode(name), problem)
    return Consolidation.from_values(values, name=name, warnings=warnings)


def check_consolidation(problem: Problem, data: Consolidation) -> None:
    """Checks consolidation data for a problem by every rule the file reader
    applies, in its order: raises ConsolidationError with the rule's
    diagnostic, naming data.name as the file and the records' file lines."""
    _settle.check_consolidation(problem, data)


def consolidation(problem: Problem, data: Consolidation, times=None) -> ConsolidationResults:
    """The settlement with time of a problem under consolidation data: at the
    data's times, or at `times` (increasing, positive, in the data's unit)
    instead. The data is checked first (check_consolidation); the
    interpreter's lock is released while the library computes."""
    if times is not None:
        data = dataclasses.replace(data, times=list(np.ravel(times)))
    return ConsolidationResults(**_settle.consolidate(problem, data))
