"""Settlement with time as plain, editable Python objects: the data of a
consolidation file (the times wanted, how each soil layer drains and how
fast it consolidates, vertical drains, when each load goes on and comes
off), and the file writer.

Values are held as the file gives them: c_v and c_h in FT**2/DAY (U.S.
units) or M**2/YEAR (S.I. units), times in the file's unit (DAYS or YEARS),
lengths in FT or M, the secondary compression index C_alpha_eps in percent
per log cycle of time. Each record read from a file keeps the line it was
read from (`file_line`), which diagnostics name; a record built in Python
has line 0. Lines take no part in comparing data, and the writer does not
write them.

The rules the data must keep are the library's, checked where the data is
used (settle.consolidation, settle.check_consolidation), with the very
diagnostics the file reader gives: nothing here re-checks them.
"""

from __future__ import annotations

import copy
import operator
from dataclasses import dataclass, field
from typing import List, Optional, Tuple, Union

from .files import write_file

__all__ = [
    "LayerDrainage",
    "DrainSet",
    "LoadStage",
    "Consolidation",
    "DAYS",
    "YEARS",
    "SQUARE",
    "TRIANGULAR",
]

DAYS = "DAYS"
YEARS = "YEARS"
SQUARE = "SQUARE"
TRIANGULAR = "TRIANGULAR"


def _file_line():
    """The file line of a record: 0 for one built in Python."""
    return field(default=0, compare=False)


@dataclass
class LayerDrainage:
    """How one soil layer (in the deck's order) takes its load with time:
    a layer that does not consolidate drains freely (sand, gravel) and
    settles at once; a clay consolidates with its c_v, and after primary
    consolidation compresses by secondary_strain percent per log cycle of
    time (0: none) from secondary_start (in the file's time unit; 0: when
    the layer is 95 % consolidated)."""

    consolidates: bool = False
    cv: float = 0.0
    secondary_strain: float = 0.0
    secondary_start: float = 0.0
    file_line: int = _file_line()


@dataclass
class DrainSet:
    """Vertical drains from the top of the profile down to `depth`, under
    every settlement point inside the plan rectangle x_min to x_max, y_min to
    y_max (edges included), at `spacing` in a SQUARE or TRIANGULAR pattern:
    drains of equivalent diameter drain_diameter, a smeared zone of
    smear_diameter whose permeability is the clay's over
    permeability_ratio (k_h / k_s), the clay's c_h, and for well resistance
    the drain's discharge capacity q_w (FT**3/DAY or M**3/YEAR) with the
    clay's horizontal permeability k_h (FT/DAY or M/YEAR); a capacity of 0
    leaves well resistance out."""

    x_min: float
    y_min: float
    x_max: float
    y_max: float
    depth: float
    spacing: float
    pattern: str
    drain_diameter: float
    smear_diameter: float
    permeability_ratio: float
    ch: float
    discharge_capacity: float = 0.0
    horizontal_permeability: float = 0.0
    file_line: int = _file_line()


@dataclass
class LoadStage:
    """When one loaded or spread area is applied: area is its number (1 is
    the first, spread areas counted after the loaded areas) or its ID; the
    load goes on linearly from `start` over `duration`, and a surcharge comes
    off linearly from removal_start over removal_duration (None: it stays).
    Times in the file's unit."""

    area: Union[int, str]
    start: float = 0.0
    duration: float = 0.0
    removal_start: Optional[float] = None
    removal_duration: float = 0.0
    file_line: int = _file_line()


@dataclass
class Consolidation:
    """A whole consolidation file: its unit system (1 U.S., 2 S.I., the
    deck's), the time unit (DAYS or YEARS), the times at which settlements
    are wanted, one LayerDrainage per soil layer of the deck, whether the
    bottom of the last layer drains, the drain sets and the load stages (an
    area without one is applied at time 0 and stays). `name` is the file name
    diagnostics give; `warnings` the reader's warnings of legal but
    suspicious values, one console line each."""

    unit_system: int = 1
    time_unit: str = DAYS
    times: List[float] = field(default_factory=list)
    layers: List[LayerDrainage] = field(default_factory=list)
    bottom_drains: bool = False
    drains: List[DrainSet] = field(default_factory=list)
    stages: List[LoadStage] = field(default_factory=list)
    name: str = field(default="consolidation data", compare=False)
    warnings: Tuple[str, ...] = field(default=(), compare=False)

    @classmethod
    def from_values(cls, values: dict, name: str = "consolidation data",
                    warnings=()) -> "Consolidation":
        """The data of the plain values the module's reader returns."""
        return cls(
            unit_system=values["unit_system"],
            time_unit=values["time_unit"],
            times=list(values["times"]),
            layers=[LayerDrainage(**d) for d in values["layers"]],
            bottom_drains=values["bottom_drains"],
            drains=[DrainSet(**d) for d in values["drains"]],
            stages=[LoadStage(**d) for d in values["stages"]],
            name=name,
            warnings=tuple(warnings),
        )

    def copy(self) -> "Consolidation":
        """A deep copy, to edit without touching this data."""
        return copy.deepcopy(self)

    def file_text(self) -> str:
        """The consolidation file of this data, as text with LF line ends."""
        return "".join(line + "\n" for line in _file_lines(self))


def write_consolidation(data: Consolidation, path) -> None:
    """Writes `data` as a consolidation file that the reader reads back to
    equal data (texts as Latin-1). An existing file is replaced whole, by
    renaming (see settle.files): a write that fails leaves it as it was."""
    write_file(path, data.file_text().encode("latin-1"))


def _real(value) -> str:
    """The shortest decimal that reads back to the same double."""
    if isinstance(value, (str, bytes)):
        raise ValueError(f"{value!r} is not a number")
    text = repr(float(value))
    if text in ("nan", "inf", "-inf"):
        raise ValueError(f"{value!r} is not a finite number")
    return text


def _keyword(value, what: str) -> str:
    if not isinstance(value, str) or not value or any(c in value for c in " \t,'\"\r\n\0"):
        raise ValueError(f"{what} {value!r} is not a keyword")
    return value


def _area(area) -> str:
    """An area's ID between quotes (either kind, the one it does not hold),
    or its number."""
    if not isinstance(area, str):
        return str(operator.index(area))
    if any(c in area for c in "\r\n\0"):
        raise ValueError(f"load area ID {area!r} holds a line end or a NUL byte")
    for quote in "'\"":
        if quote not in area:
            return quote + area + quote
    raise ValueError(f"load area ID {area!r} holds both quotes, so neither can enclose it")


def _file_lines(d: Consolidation):
    yield "* Settlement with time: the consolidation data"
    yield f"UNITS {int(d.unit_system)}"
    yield f"TIME {_keyword(d.time_unit, 'time unit')}"
    if d.times:
        yield "TIMES " + " ".join(_real(t) for t in d.times)
    yield "BOTTOM " + ("DRAINED" if d.bottom_drains else "UNDRAINED")
    for n, layer in enumerate(d.layers, start=1):
        if not layer.consolidates:
            yield f"LAYER {n} FREE"
            continue
        words = [f"LAYER {n} CLAY", _real(layer.cv)]
        if layer.secondary_strain != 0 or layer.secondary_start != 0:
            words.append(_real(layer.secondary_strain))
        if layer.secondary_start != 0:
            words.append(_real(layer.secondary_start))
        yield " ".join(words)
    for s in d.drains:
        words = ["DRAINS"] + [_real(v) for v in (s.x_min, s.y_min, s.x_max, s.y_max, s.depth,
                                                 s.spacing)]
        words.append(_keyword(s.pattern, "drain pattern"))
        words += [_real(v) for v in (s.drain_diameter, s.smear_diameter, s.permeability_ratio,
                                     s.ch)]
        if s.discharge_capacity != 0 or s.horizontal_permeability != 0:
            words += [_real(s.discharge_capacity), _real(s.horizontal_permeability)]
        yield " ".join(words)
    for stage in d.stages:
        words = ["LOAD", _area(stage.area), _real(stage.start), _real(stage.duration)]
        if stage.removal_start is not None:
            words += ["REMOVE", _real(stage.removal_start), _real(stage.removal_duration)]
        yield " ".join(words)
