"""The problem of a deck as plain, editable Python objects, and the deck
writer.

Values are held as the deck gives them: lengths in FT or M, pressures in KSF
or KPA, strains and slopes in percent, unit weights in LB/FT**3 (U.S. units)
or KN/M**3 (S.I. units). Every real is a single-precision number; a value set
from Python is rounded to single precision once, when the problem is
computed or written, and then scaled as the program scales the deck's value
(percent to fraction, KN/M**3 to the mass density in KG/M**3), so a problem
computes exactly as the deck that `write_deck` writes for it.

Each record read from a deck also keeps the deck line it was read from
(`deck_line`; a compressibility also `point_deck_lines`, one per curve
point), which diagnostics and warnings name as the program names them: "layer
1 (line 5)". A record built in Python has line 0, and its diagnostics name it
without a line. Deck lines say where a record came from, not what it is:
`write_deck` does not write them.

Problems and records compare by what the computation receives, not by where
they came from: two are equal when they compute alike and `write_deck` writes
the same deck for them. So a real compares as the single-precision number it
is rounded to (0.1 equals np.float32(0.1), 30 equals 30.0; its bits, so 0.0
and -0.0 differ), an integer by its value, a text as the blank-padded deck
field it fills (trailing blanks do not count), and a curve's compressibility
without its slope, which a curve leaves unused. Deck lines and the problem's
`name`, which only diagnostics give, take no part. Records are mutable, so
they are not hashable.
"""

from __future__ import annotations

import copy
import operator
from dataclasses import dataclass, field, fields
from typing import List, Optional, Tuple

import numpy as np

from .files import write_file

__all__ = [
    "Layer",
    "Compressibility",
    "Point",
    "LoadedArea",
    "SpreadArea",
    "Problem",
    "RECTANGLE",
    "CIRCLE",
]

RECTANGLE = 1
CIRCLE = 2

_SI_UNITS = 2


def _deck_line():
    """The deck line of a record: 0 for one built in Python."""
    return field(default=0, compare=False)


def _stored_real(value):
    """The bits of the single-precision number a real is stored as: the
    module takes float(value) and rounds it once."""
    try:
        with np.errstate(over="ignore"):
            return int(np.float32(float(value)).view(np.uint32))
    except (TypeError, ValueError, OverflowError):
        return ("not a number", value)


def _stored_integer(value):
    try:
        return operator.index(value)
    except TypeError:
        return ("not an integer", value)


def _stored_text(value):
    """A text as its deck field holds it, padded with blanks."""
    return value.rstrip(" ") if isinstance(value, str) else ("not a text", value)


def _each(stored):
    def each(values):
        try:
            return tuple(stored(v) for v in values)
        except TypeError:
            return ("not a list", values)
    return each


def _as_given(value):
    return value


# How each kind of field is compared, by its annotation; lists of records
# compare record by record.
_STORED = {
    "int": _stored_integer,
    "float": _stored_real,
    "str": _stored_text,
    "Optional[float]": lambda v: None if v is None else _stored_real(v),
    "List[float]": _each(_stored_real),
    "Tuple[str, str]": _each(_stored_text),
}


def _stored_as(annotation: str):
    if annotation in _STORED:
        return _STORED[annotation]
    return _each(_as_given) if annotation.startswith("List[") else _as_given


class _ComparedByValue:
    """Equality by the values that reach the computation (see the module's
    notes): the compared fields, each as it is stored."""

    __hash__ = None

    def _unused(self) -> Tuple[str, ...]:
        """The fields the computation leaves unused for these values."""
        return ()

    def _stored(self) -> tuple:
        unused = self._unused()
        return tuple(None if f.name in unused else _stored_as(f.type)(getattr(self, f.name))
                     for f in fields(self) if f.compare)

    def __eq__(self, other):
        if other.__class__ is not self.__class__:
            return NotImplemented
        return self._stored() == other._stored()


@dataclass(eq=False)
class Layer(_ComparedByValue):
    """A soil layer: its number, the depth of its bottom, its unit weight
    (LB/FT**3 or KN/M**3), the number of its compressibility (1 is the first)
    and the factor on its thickness; deck_line is the line of its record."""

    number: int
    bottom_depth: float
    unit_weight: float
    compressibility: int
    thickness_factor: float = 1.0
    deck_line: int = _deck_line()


@dataclass(eq=False)
class Compressibility(_ComparedByValue):
    """A compressibility relation: a strain against pressure curve (two or
    more points, strains in percent) or a single slope (in percent; 0 or more
    for the F-log P slope, negative for the F-P slope). deck_line is the line
    of its head record, point_deck_lines the line of each curve point (taken
    only while it holds one line per point)."""

    number: int
    source: str = ""
    slope: Optional[float] = None
    strains: List[float] = field(default_factory=list)
    pressures: List[float] = field(default_factory=list)
    deck_line: int = _deck_line()
    point_deck_lines: List[int] = field(default_factory=list, compare=False)

    @property
    def is_curve(self) -> bool:
        return len(self.strains) >= 2

    def _unused(self) -> Tuple[str, ...]:
        return ("slope",) if self.is_curve else ()


@dataclass(eq=False)
class Point(_ComparedByValue):
    """A settlement point at (x, y) whose settlement is summed from
    first_layer (1 is the top layer) down; deck_line is the line of its
    record."""

    number: int
    x: float
    y: float
    first_layer: int = 1
    deck_line: int = _deck_line()


@dataclass(eq=False)
class LoadedArea(_ComparedByValue):
    """A loaded area with an ID: shape 1 a rectangle of x_length by y_length
    turned by slope, shape 2 a circle of diameter x_length; its load (a
    pressure) acts at the level elevation, which must be a layer boundary.
    deck_line is the line of its data record."""

    id: str
    shape: int
    x: float
    y: float
    x_length: float
    y_length: float
    slope: float
    load: float
    elevation: float
    deck_line: int = _deck_line()


@dataclass(eq=False)
class SpreadArea(_ComparedByValue):
    """An area whose total load spreads with depth between upper_depth and
    lower_depth, by the problem's spread method; deck_line is the line of
    its record."""

    x: float
    y: float
    x_length: float
    y_length: float
    elevation: float
    upper_depth: float
    lower_depth: float
    load: float
    deck_line: int = _deck_line()


@dataclass(eq=False)
class Problem(_ComparedByValue):
    """A whole deck: two title lines, the unit system (1 U.S., 2 S.I.), the
    soil layers, compressibilities, settlement points, loaded areas, spread
    areas and the spread method. The counts of the deck are the lengths of
    the lists. `name` is the file name diagnostics give."""

    title: Tuple[str, str] = ("", "")
    unit_system: int = 1
    layers: List[Layer] = field(default_factory=list)
    compressibilities: List[Compressibility] = field(default_factory=list)
    points: List[Point] = field(default_factory=list)
    areas: List[LoadedArea] = field(default_factory=list)
    spread_areas: List[SpreadArea] = field(default_factory=list)
    spread_method: int = 0
    name: str = field(default="problem", compare=False)

    @classmethod
    def from_values(cls, values: dict, name: str = "problem") -> "Problem":
        """The problem of the plain values the module's reader returns."""
        return cls(
            title=tuple(values["title"]),
            unit_system=values["unit_system"],
            layers=[Layer(**d) for d in values["layers"]],
            compressibilities=[Compressibility(**d) for d in values["compressibilities"]],
            points=[Point(**d) for d in values["points"]],
            areas=[LoadedArea(**d) for d in values["areas"]],
            spread_areas=[SpreadArea(**d) for d in values["spread_areas"]],
            spread_method=values["spread_method"],
            name=name,
        )

    def copy(self) -> "Problem":
        """A deep copy, to edit without touching this problem."""
        return copy.deepcopy(self)

    @property
    def settlement_unit(self) -> str:
        return "mm" if self.unit_system == _SI_UNITS else "in."

    def deck_text(self) -> str:
        """The deck of this problem, as text with LF line ends."""
        return "".join(line + "\n" for line in _deck_lines(self))

    def write_deck(self, path) -> None:
        """Writes the problem as a deck that reads back to the same stored
        values, bit for bit (texts are written as Latin-1). An existing deck
        is replaced whole, by renaming (see settle.files): a write that fails
        leaves it as it was."""
        write_file(path, self.deck_text().encode("latin-1"))


def _real(value: float) -> str:
    """The shortest decimal that reads back to the same single-precision
    number."""
    v = np.float32(value)
    if not np.isfinite(v):
        raise ValueError(f"{value!r} is not a finite single-precision number")
    if v == 0 or 1e-4 <= abs(v) < 1e8:
        return np.format_float_positional(v, unique=True, trim="0")
    return np.format_float_scientific(v, unique=True, trim="0")


def _text(text: str, width: int, what: str) -> str:
    if len(text) > width or "\n" in text or "\r" in text or "\0" in text:
        raise ValueError(f"{what} does not fit a deck line of {width} characters: {text!r}")
    return text.rstrip(" ")


def _deck_lines(p: Problem):
    if len(p.title) != 2:
        raise ValueError("the title is not two lines")
    if p.title[0].startswith("\xef\xbb\xbf"):
        raise ValueError("title line 1 begins with the bytes of a byte-order mark, "
                         "which the reader skips")
    yield _text(p.title[0], 68, "title line 1")
    yield _text(p.title[1], 68, "title line 2")
    yield str(int(p.unit_system))
    yield f"{len(p.layers)} {len(p.compressibilities)} {len(p.points)} {len(p.areas)}"
    for layer in p.layers:
        yield (f"{int(layer.number)} {_real(layer.bottom_depth)} {_real(layer.unit_weight)} "
               f"{int(layer.compressibility)} {_real(layer.thickness_factor)}")
    for c in p.compressibilities:
        if len(c.strains) != len(c.pressures):
            raise ValueError(f"compressibility {c.number} has unequal strains and pressures")
        if len(c.strains) == 1:
            raise ValueError(f"compressibility {c.number} has one curve point; "
                             "a curve needs two or more")
        if c.is_curve:
            yield f"{int(c.number)} {len(c.strains)}"
            yield _text(c.source, 60, f"compressibility {c.number} source")
            for strain, pressure in zip(c.strains, c.pressures):
                yield f"{_real(strain)} {_real(pressure)}"
        else:
            if c.slope is None:
                raise ValueError(f"compressibility {c.number} has neither a curve nor a slope")
            yield f"{int(c.number)} 0"
            yield _text(c.source, 60, f"compressibility {c.number} source")
            yield _real(c.slope)
    for s in p.points:
        yield f"{int(s.number)} {_real(s.x)} {_real(s.y)} {int(s.first_layer)}"
    for a in p.areas:
        yield _text(a.id, 4, "loaded area ID")
        yield " ".join([str(int(a.shape))] + [_real(v) for v in (
            a.x, a.y, a.x_length, a.y_length, a.slope, a.load, a.elevation)])
    yield str(len(p.spread_areas))
    yield str(int(p.spread_method))
    for t, s in enumerate(p.spread_areas, start=1):
        yield " ".join([str(t)] + [_real(v) for v in (
            s.x, s.y, s.x_length, s.y_length, s.elevation, s.upper_depth, s.lower_depth, s.load)])
