"""The module against the program and the library: the same numbers bit for
bit, the same outputs byte for byte, decks written back exactly, and every
bad deck or problem raised as DeckError with the program's diagnostic."""

import dataclasses
import math
import os
import re
import subprocess
import sys

import numpy as np
import pytest

import settle
from conftest import ROOT, computed_decks, deck_id

DECKS = computed_decks()


def bits(a):
    return np.asarray(a, dtype=np.float32).view(np.uint32)


@pytest.mark.parametrize("deck", DECKS, ids=deck_id)
def test_results_equal_the_program_and_the_library(deck, run_program):
    problem = settle.read_deck(deck)
    results = settle.compute(problem)
    library = settle.compute_deck(deck)
    for field in dataclasses.fields(settle.Results):
        if field.name != "warnings":
            assert np.array_equal(bits(getattr(results, field.name)),
                                  bits(getattr(library, field.name))), field.name
    assert np.array_equal(bits(settle.total_settlement(problem)), bits(results.total_settlement))

    program = run_program(deck)
    assert program.status == 0
    assert list(results.warnings) == program.warnings()
    assert results.warnings == library.warnings
    outputs = settle.outputs(problem)
    assert outputs.report == program.output("report.txt")
    assert outputs.results == program.output("results.dat")
    assert outputs.log == program.output("log.txt")

    # The results data file gives each point (by position) with its
    # coordinates and its total to seven digits.
    stored = re.findall(r"#\s*(\d+)\r\n\s*(\S+)\s+(\S+)\s+(\S+)", program.output("results.dat"))
    assert len(stored) == len(problem.points)
    for k, (position, x, y, text) in enumerate(stored):
        assert int(position) == k + 1
        for printed, value in ((x, problem.points[k].x), (y, problem.points[k].y)):
            assert float(printed) == float(f"{value:.6e}")
        assert float(text) == float(f"{float(results.total_settlement[k]):.6e}")

    n_layers, n_points = len(problem.layers), len(problem.points)
    assert results.layer_settlement.shape == (n_points, n_layers)
    assert results.stress_increase.shape == (n_points, 2 * n_layers + 1)
    assert results.total_settlement.dtype == np.float32


@pytest.mark.parametrize("deck", DECKS, ids=deck_id)
def test_written_deck_reads_back_to_the_same_values(deck, tmp_path, run_program):
    problem = settle.read_deck(deck)
    written = tmp_path / "written.dat"
    problem.write_deck(written)
    again = settle.read_deck(written)
    again.name = problem.name
    assert again == problem
    assert run_program(written).output("report.txt") == run_program(deck).output("report.txt")


def test_round_trip_keeps_every_bit_of_percent_and_density_values():
    # Strains, slopes (percent in the deck) and S.I. unit weights (KN/M**3 in
    # the deck) are stored scaled; awkward decimals must still come back.
    rng = np.random.default_rng(5)
    strains = rng.uniform(0.01, 40.0, 12).astype(np.float32)
    weights = rng.uniform(14.0, 23.0, 3).astype(np.float32)
    lines = ["AWKWARD VALUES", "", "2", "3 2 1 1"]
    for i, w in enumerate(weights, start=1):
        lines.append(f"{i} {2.5 * i} {w!r} {1 + i % 2} 1.0")
    lines += ["1 0", "SLOPE", f"{-strains[0]!r}", "2 5", "CURVE"]
    lines += [f"{s!r} {2.0 ** k}" for k, s in enumerate(sorted(strains[1:6]))]
    lines += ["1 0.0 0.0 1", "A1", "1 0.0 0.0 3.0 3.0 0.0 50.0 0.0", "0", "1"]
    problem = settle.parse_deck("\n".join(lines) + "\n")
    again = settle.parse_deck(problem.deck_text())
    again.name = problem.name
    assert again == problem
    assert settle.outputs(again) == settle.outputs(problem)


def test_unit_weight_is_the_one_the_deck_gives():
    # 20.99999 and 20.999992 KN/M**3 are neighbouring single-precision numbers
    # that give the same mass density: the problem holds the one written.
    for written in ("20.99999", "20.999992"):
        deck = with_line(with_line(LINED_DECK, 3, "2"), 6, f"2 10.0 {written} 2 1.0")
        assert settle.parse_deck(deck).layers[1].unit_weight == float(np.float32(written))


def test_edited_problem_computes_as_the_deck_that_says_the_same(tmp_path):
    problem = settle.read_deck(ROOT / "examples" / "mat-on-layered-clay.dat")
    problem.compressibilities[1].strains = [1.2 * s for s in problem.compressibilities[1].strains]
    problem.areas[0].load = 2.5
    problem.layers[3].unit_weight = 0.1  # not a single-precision number: rounded once
    edited = tmp_path / "edited.dat"
    problem.write_deck(edited)
    direct = settle.compute(problem)
    through_deck = settle.compute_deck(edited)
    assert np.array_equal(bits(direct.total_settlement), bits(through_deck.total_settlement))
    assert np.array_equal(bits(direct.layer_settlement), bits(through_deck.layer_settlement))
    assert settle.read_deck(edited).layers[3].unit_weight == float(np.float32(0.1))


# Bad decks: the module's DeckError carries the program's own diagnostic line.
BAD_DECKS = {
    "letter in a count": b"TITLE\n\n1\n1 x 0 0\n",
    "end of file in a layer": b"T\n\n1\n2 1 0 0\n1 5.0 110 1 1.0\n",
    "too many layers": b"T\n\n1\n26 1 0 0\n",
    "unknown compressibility": b"T\n\n1\n1 1 0 0\n1 5.0 110 3 1.0\n",
    "real beyond single precision": b"T\n\n1\n1 1 0 0\n1 1e39 110 1 1.0\n",
    "point above layer 1": b"T\n\n1\n1 1 1 0\n1 5.0 110 1 1.0\n1 0\nS\n0.5\n1 0 0 0\n",
    "log of a zero pressure": (b"T\n\n1\n1 1 1 1\n1 5.0 0 1 1.0\n1 0\nS\n0.5\n1 0 0 1\n"
                               b"A\n1 0 0 2 2 0 1.0 0\n0\n1\n"),
    "curve from a zero pressure": (b"T\n\n1\n1 1 1 1\n1 5.0 110 1 1.0\n1 2\nC\n0.5 0.0\n"
                                   b"2.0 10.0\n1 0 0 1\nA\n1 0 0 2 2 0 1.0 0\n0\n1\n"),
    "mass density beyond single precision": (b"T\n\n2\n1 1 1 1\n1 5.0 1e37 1 1.0\n1 0\nS\n"
                                             b"0.5\n1 0 0 1\nA\n1 0 0 2 2 0 1.0 0\n0\n1\n"),
}


@pytest.mark.parametrize("text", BAD_DECKS.values(), ids=BAD_DECKS.keys())
def test_bad_deck_raises_the_programs_diagnostic(text, run_program, tmp_path):
    program = run_program(text)
    assert program.status == 1
    deck = program.directory / "deck.dat"
    with pytest.raises(settle.DeckError) as raised:
        settle.compute(settle.read_deck(deck))
    e = raised.value
    assert e.diagnostic.replace(str(deck), "deck.dat") == program.diagnostic()
    assert str(e) == e.diagnostic
    assert isinstance(e, ValueError)


def test_deck_error_names_line_and_record():
    with pytest.raises(settle.DeckError) as raised:
        settle.parse_deck(BAD_DECKS["letter in a count"], name="mine.dat")
    e = raised.value
    assert (e.kind, e.number, e.unit, e.line, e.record, e.found, e.file_name) == (
        "conversion", 64, 5, 4, "counts", '"x"', "mine.dat")
    with pytest.raises(settle.DeckError) as raised:
        settle.read_deck("/no/such/deck.dat")
    assert raised.value.diagnostic == "severe (29): file not found, unit 5, file /no/such/deck.dat"


def test_failed_area_checks_list_the_offending_areas():
    deck = ROOT / "tests" / "decks" / "checks-fail" / "deck.dat"
    expected_report = (deck.parent / "expected" / "report.txt").read_bytes().decode("latin-1")
    with pytest.raises(settle.DeckError) as raised:
        settle.read_deck(deck)
    e = raised.value
    assert e.kind == "area checks"
    assert e.listing == expected_report
    # The report lists the IDs by check; the error gives the same areas.
    assert [i for _, i in e.shape_error_areas] == ["E2", "E5"]
    assert [i for _, i in e.boundary_error_areas] == [f"E{n}" for n in range(2, 13)]
    assert "E5" in e.diagnostic


def mat():
    return settle.read_deck(ROOT / "examples" / "mat-on-layered-clay.dat")


def edit(problem, path, value):
    obj = problem
    *parts, last = path.split(".")
    for part in parts:
        obj = obj[int(part)] if part.isdigit() else getattr(obj, part)
    if last.isdigit():
        obj[int(last)] = value
    else:
        setattr(obj, last, value)
    return problem


# Problems edited into something the program cannot hold: (edit, kind, record).
BAD_EDITS = [
    (lambda p: edit(p, "areas.0.elevation", 5.0), "area checks", "loaded areas"),
    (lambda p: edit(p, "areas.1.shape", 3), "area checks", "loaded areas"),
    (lambda p: edit(p, "layers.2.compressibility", 9), "deck limit", "soil layer 3"),
    (lambda p: edit(p, "areas.0.load", math.nan), "conversion", "loaded area 1"),
    (lambda p: edit(p, "points.0.x", 1e39), "conversion", "settlement point 1"),
    (lambda p: edit(p, "points.0.first_layer", 0), "deck limit", "settlement point 1"),
    (lambda p: edit(p, "layers", p.layers * 5), "deck limit", "counts"),
    (lambda p: edit(p, "compressibilities.1.strains", [0.01]), "conversion", "compressibility 2"),
    (lambda p: edit(p, "compressibilities.0.slope", None), "conversion", "compressibility 1"),
    (lambda p: edit(p, "areas.0.id", "MAT-1"), "conversion", "loaded area 1 ID"),
    (lambda p: edit(p, "title", ("one line", "two\nlines")), "conversion", "title line 2"),
    (lambda p: edit(p, "layers.0.number", 1.5), "conversion", "soil layer 1"),
    # What no deck line can hold, nor the reader keep.
    (lambda p: edit(p, "areas.0.id", "M\0"), "conversion", "loaded area 1 ID"),
    (lambda p: edit(p, "title", ("\xef\xbb\xbfMAT", "")), "conversion", "title line 1"),
    (lambda p: edit(p, "layers.0.deck_line", -1), "conversion", "soil layer 1"),
    (lambda p: edit(p, "compressibilities.1.point_deck_lines.0", -1), "conversion",
     "compressibility 2"),
    # The spread method counts once there are spread areas.
    (lambda p: edit(edit(p, "spread_areas", [settle.SpreadArea(0, 0, 2, 2, 0, 1, 10, 20)]),
                    "spread_method", 4), "deck limit", "spread method"),
]


@pytest.mark.parametrize("change,kind,record", BAD_EDITS)
def test_bad_problem_raises_deck_error(change, kind, record):
    problem = change(mat())
    for call in (settle.compute, settle.total_settlement, settle.outputs):
        with pytest.raises(settle.DeckError) as raised:
            call(problem)
        assert (raised.value.kind, raised.value.record) == (kind, record)


@pytest.mark.parametrize("path,value", [
    ("areas.0.id", "M\0"), ("title", ("\xef\xbb\xbfMAT", "")),
    # Curve points beside a slope, which the deck could only drop.
    ("compressibilities.0.pressures", [1.0, 2.0]), ("compressibilities.0.strains", [0.5]),
])
def test_deck_writer_refuses_what_the_reader_would_not_read_back(path, value):
    with pytest.raises(ValueError):
        edit(mat(), path, value).deck_text()


def test_offending_edited_area_is_listed():
    problem = edit(mat(), "areas.3.elevation", 1.0)
    with pytest.raises(settle.DeckError) as raised:
        settle.compute(problem)
    assert raised.value.boundary_error_areas == [(4, "F3")]
    assert raised.value.shape_error_areas == []


# A deck whose record lines are known: layers on lines 5 and 6, compressibility
# heads on 7 (a slope) and 10 (a curve of points on 12 to 14), settlement
# points on 15 and 16, loaded-area data on 18 (a rectangle) and 20 (a circle),
# a spread area on 23.
LINED_DECK = """EDITED PROBLEM

1
2 2 2 2
1 4.0 110 1 1.0
2 10.0 120 2 1.0
1 0
SAND
-0.5
2 3
CLAY
0.5 0.5
2.0 2.0
5.0 8.0
1 0 0 1
2 6 0 1
R1
1 0 0 4 4 0 1.5 0
C1
2 8 0 3 0 0 1.0 4
1
1
1 3 3 2 2 0 1 10 20
"""


def lined_deck():
    return settle.parse_deck(LINED_DECK, name="deck.dat")


def with_line(deck, line, text):
    lines = deck.split("\n")
    lines[line - 1] = text
    return "\n".join(lines)


def without_deck_lines(problem):
    for record in (problem.layers + problem.compressibilities + problem.points + problem.areas
                   + problem.spread_areas):
        record.deck_line = 0
    for c in problem.compressibilities:
        c.point_deck_lines = []
    return problem


def unlined(diagnostic):
    """A diagnostic as it reads for records without deck lines."""
    return re.sub(r" \(line \d+\)", "", re.sub(r"\(line \d+, ", "(", diagnostic))


def test_records_keep_their_deck_lines_through_a_written_deck(tmp_path):
    problem = lined_deck()
    lines = ([r.deck_line for r in problem.layers], [c.deck_line for c in problem.compressibilities],
             [c.point_deck_lines for c in problem.compressibilities],
             [s.deck_line for s in problem.points], [a.deck_line for a in problem.areas],
             [s.deck_line for s in problem.spread_areas])
    assert lines == ([5, 6], [7, 10], [[], [12, 13, 14]], [15, 16], [18, 20], [23])
    # The writer lays the records out as this deck does.
    written = tmp_path / "written.dat"
    problem.write_deck(written)
    again = settle.read_deck(written)
    assert [c.point_deck_lines for c in again.compressibilities] == lines[2]
    assert [a.deck_line for a in again.areas + again.spread_areas] == [18, 20, 23]
    # Lines say where a record was read, not what it holds.
    assert without_deck_lines(problem.copy()) == problem


# Edits of the lined deck's problem: (path, value, whether the problem stays
# equal). Equal problems are those the computation cannot tell apart.
EDITS_BY_EQUALITY = {
    "another name": ("name", "other.dat", True),
    "no deck line": ("layers.0.deck_line", 0, True),
    "a quarter step of single precision": ("layers.1.bottom_depth", 10.0 + 2.0 ** -22, True),
    "an integer for a real": ("layers.1.bottom_depth", 10, True),
    "a NumPy single": ("points.1.x", np.float32(6.0), True),
    "strains as an array": ("compressibilities.1.strains", np.array([0.5, 2.0, 5.0]), True),
    "trailing blanks of a title": ("title", ("EDITED PROBLEM   ", ""), True),
    "a curve's unused slope": ("compressibilities.1.slope", 3.0, True),
    "one step of single precision": ("layers.1.bottom_depth", 10.0 + 2.0 ** -20, False),
    "negative zero": ("points.0.x", -0.0, False),
    "a leading blank of an ID": ("areas.0.id", " R1", False),
    "another slope": ("compressibilities.0.slope", -0.25, False),
    "another first layer": ("points.1.first_layer", 2, False),
}


@pytest.mark.parametrize("path, value, equal", EDITS_BY_EQUALITY.values(),
                         ids=EDITS_BY_EQUALITY.keys())
def test_problems_are_equal_when_they_compute_alike(path, value, equal):
    problem = lined_deck()
    edited = edit(problem.copy(), path, value)
    assert (edited == problem, edited != problem) == (equal, not equal)
    # Equal problems write the same deck and compute the same settlements.
    assert (edited.deck_text() == problem.deck_text()) == equal
    if equal:
        assert np.array_equal(settle.total_settlement(edited), settle.total_settlement(problem))


def test_problem_equals_only_a_problem_with_the_same_records():
    problem = lined_deck()
    longer = problem.copy()
    longer.points.append(settle.Point(3, 1.0, 1.0))
    assert longer != problem and problem != longer
    assert problem != problem.deck_text() and problem.layers[0] != problem.points[0]
    with pytest.raises(TypeError):
        hash(problem)


def curve_of(points):
    def change(p):
        p.compressibilities[1].strains = [0.5 + 0.1 * k for k in range(points)]
        p.compressibilities[1].pressures = [0.5 + 0.5 * k for k in range(points)]
        return p
    return change


def curve_deck(points):
    lines = LINED_DECK.split("\n")
    curve = [f"2 {points}", "CLAY"] + [f"{0.5 + 0.1 * k!r} {0.5 + 0.5 * k!r}" for k in range(points)]
    return "\n".join(lines[:9] + curve + lines[14:])


# Values the deck reader refuses, edited into a problem read from the deck:
# (edit, the deck that says the same). Each edit keeps the deck's lines.
EDITS_THE_READER_REFUSES = {
    "negative unit weight": (lambda p: edit(p, "layers.0.unit_weight", -110.0),
                             with_line(LINED_DECK, 5, "1 4.0 -110 1 1.0")),
    "bottom above the top": (lambda p: edit(p, "layers.1.bottom_depth", 3.0),
                             with_line(LINED_DECK, 6, "2 3.0 120 2 1.0")),
    "negative thickness factor": (lambda p: edit(p, "layers.1.thickness_factor", -1.0),
                                  with_line(LINED_DECK, 6, "2 10.0 120 2 -1.0")),
    # Both weights give the same mass density; the diagnostic quotes the one
    # written.
    "negative unit weight in S.I. units": (
        lambda p: edit(edit(p, "unit_system", 2), "layers.0.unit_weight", -20.99999),
        with_line(with_line(LINED_DECK, 3, "2"), 5, "1 4.0 -20.99999 1 1.0")),
    "unknown compressibility": (lambda p: edit(p, "layers.0.compressibility", 3),
                                with_line(LINED_DECK, 5, "1 4.0 110 3 1.0")),
    "falling curve pressure": (lambda p: edit(p, "compressibilities.1.pressures.2", 1.5),
                               with_line(LINED_DECK, 14, "5.0 1.5")),
    "too many curve points": (curve_of(49), curve_deck(49)),
    "point above layer 1": (lambda p: edit(p, "points.1.first_layer", 0),
                            with_line(LINED_DECK, 16, "2 6 0 0")),
    "negative side": (lambda p: edit(p, "areas.0.y_length", -4.0),
                      with_line(LINED_DECK, 18, "1 0 0 4 -4 0 1.5 0")),
    "negative diameter": (lambda p: edit(p, "areas.1.x_length", -3.0),
                          with_line(LINED_DECK, 20, "2 8 0 -3 0 0 1.0 4")),
    "negative spread side": (lambda p: edit(p, "spread_areas.0.x_length", -2.0),
                             with_line(LINED_DECK, 23, "1 3 3 -2 2 0 1 10 20")),
    "zero pressure on an F-log P slope": (
        lambda p: edit(edit(p, "layers.0.unit_weight", 0.0), "compressibilities.0.slope", 0.5),
        with_line(with_line(LINED_DECK, 5, "1 4.0 0 1 1.0"), 9, "0.5")),
    "curve from a zero pressure": (lambda p: edit(p, "compressibilities.1.pressures.0", 0.0),
                                   with_line(LINED_DECK, 12, "0.5 0.0")),
}


@pytest.mark.parametrize("change,deck", EDITS_THE_READER_REFUSES.values(),
                         ids=EDITS_THE_READER_REFUSES.keys())
def test_edited_problem_is_refused_as_the_deck_that_says_the_same(change, deck, run_program):
    program = run_program(deck.encode("latin-1"))
    assert program.status == 1
    with pytest.raises(settle.DeckError) as raised:
        settle.compute(change(lined_deck()))
    assert raised.value.diagnostic == program.diagnostic()
    # Built in Python, without deck lines: the same diagnostic, naming the
    # records alone.
    with pytest.raises(settle.DeckError) as raised:
        settle.compute(change(without_deck_lines(lined_deck())))
    assert "line" not in raised.value.diagnostic
    assert raised.value.diagnostic == unlined(program.diagnostic())


def test_too_many_spread_areas_are_refused_with_the_areas_in_all(run_program):
    # The deck's counts keep no deck line in a problem: the same diagnostic
    # without it.
    program = run_program(with_line(LINED_DECK, 21, "51").encode("latin-1"))
    assert program.status == 1
    problem = lined_deck()
    problem.spread_areas = problem.spread_areas * 51
    with pytest.raises(settle.DeckError) as raised:
        settle.compute(problem)
    assert raised.value.diagnostic == unlined(program.diagnostic())
    assert "2 loaded areas and 51 spread areas exceed the limit of 50 areas in all" in (
        raised.value.diagnostic)


def test_curve_edited_to_more_points_has_points_without_lines():
    problem = lined_deck()
    problem.compressibilities[1].strains = [0.5, 1.0, 2.0, 5.0]
    problem.compressibilities[1].pressures = [0.0, 1.0, 2.0, 8.0]
    with pytest.raises(settle.DeckError) as raised:
        settle.compute(problem)
    assert "layer 2 (line 6): " in raised.value.diagnostic
    assert raised.value.diagnostic.endswith(
        "the pressure 0 of point 1 is not positive for the F-log P interpolation")


# Legal but doubtful values: the warnings of the deck that says the same.
EDITS_THAT_WARN = {
    "point below the last layer": (lambda p: edit(p, "points.1.first_layer", 3),
                                   with_line(LINED_DECK, 16, "2 6 0 3")),
    "pressures beyond the curve": (
        lambda p: edit(p, "compressibilities.1.pressures", [0.1, 0.2, 0.3]),
        with_line(with_line(with_line(LINED_DECK, 12, "0.5 0.1"), 13, "2.0 0.2"), 14, "5.0 0.3")),
    "coarse coordinates": (lambda p: edit(p, "points.0.x", 9000.0),
                           with_line(LINED_DECK, 15, "1 9000 0 1")),
}


@pytest.mark.parametrize("change,deck", EDITS_THAT_WARN.values(), ids=EDITS_THAT_WARN.keys())
def test_edited_problem_warns_as_the_deck_that_says_the_same(change, deck, run_program):
    program = run_program(deck.encode("latin-1"))
    assert program.status == 0
    assert program.warnings()
    assert list(settle.compute(change(lined_deck())).warnings) == program.warnings()
    unlined_warnings = settle.compute(change(without_deck_lines(lined_deck()))).warnings
    assert list(unlined_warnings) == [unlined(w) for w in program.warnings()]


# Deck bytes that are not UTF-8: the diagnostic quotes them as escapes where
# the program prints the bytes themselves; `found` keeps them as Latin-1.
def test_undecodable_byte_is_quoted_as_an_escape(run_program):
    deck = with_line(LINED_DECK, 6, "2 10.0\xb0 120 2 1.0").encode("latin-1")
    program = run_program(deck)
    assert program.status == 1
    for read in (lambda: settle.parse_deck(deck, name="deck.dat"),
                 lambda: settle.read_deck(program.directory / "deck.dat")):
        with pytest.raises(settle.DeckError) as raised:
            read()
        e = raised.value
        assert e.diagnostic.endswith('(line 6, soil layer 2: "10.0\\xb0")')
        assert e.diagnostic.replace(e.file_name, "deck.dat") == (
            program.diagnostic().replace("\xb0", "\\xb0"))
        assert e.found == '"10.0\xb0"'


def test_area_ids_that_are_not_utf8_are_listed():
    deck = (ROOT / "tests" / "decks" / "checks-fail" / "deck.dat").read_bytes()
    with pytest.raises(settle.DeckError) as raised:
        settle.parse_deck(deck.replace(b"\nE2\n", b"\nE\xb0\n", 1))
    e = raised.value
    assert e.shape_error_areas == [(2, "E\xb0"), (5, "E5")]
    assert "areas 2 (E\\xb0), 5 (E5)" in e.diagnostic
    assert "E\xb0    E5" in e.listing


@pytest.mark.parametrize("read", [settle.read_deck, settle.compute_deck],
                         ids=["read_deck", "compute_deck"])
def test_name_holding_a_nul_byte_is_an_open_failure(read, tmp_path):
    # The system would open deck.dat, the name up to the NUL.
    deck = tmp_path / "deck.dat"
    deck.write_bytes(LINED_DECK.encode())
    with pytest.raises(settle.DeckError) as raised:
        read(f"{deck}\0.old")
    assert raised.value.diagnostic == (
        f"severe (30): open failure, unit 5, file {deck} "
        f"(a NUL byte in the name, in column {len(str(deck)) + 1})")


def test_name_that_is_not_utf8_is_read_and_given_back(tmp_path):
    # Python holds the name's byte 0xE9 as an escape; the file is found by
    # its bytes, and the diagnostics name it with \xe9.
    good, bad = tmp_path / os.fsdecode(b"good\xe9.dat"), tmp_path / os.fsdecode(b"bad\xe9.dat")
    good.write_bytes(LINED_DECK.encode())
    bad.write_bytes(with_line(LINED_DECK, 5, "1 4.0 -110 1 1.0").encode())
    problem = settle.read_deck(good)
    problem.layers[0].unit_weight = -110.0
    for fails, name in ((lambda: settle.compute(problem), "good"),
                        (lambda: settle.read_deck(bad), "bad")):
        with pytest.raises(settle.DeckError) as raised:
            fails()
        assert raised.value.file_name == f"{tmp_path}/{name}\\xe9.dat"
        assert "negative unit weight" in raised.value.diagnostic


# Lines longer than 64 KiB end the read at that line, as the program's reader
# ends it; a line of exactly 64 KiB is read.
LONG = 65536


@pytest.mark.parametrize("deck,line", [
    (with_line(LINED_DECK, 1, " " * (LONG + 1)), 1),
    (with_line(LINED_DECK, 13, "2.0 2.0" + " " * (LONG - 6)), 13),
    # Lines ended by a lone CR count as lines.
    (with_line(LINED_DECK, 5, "x" * (LONG + 1)).replace("\n", "\r", 4), 5),
], ids=["blank title", "curve point", "after lone CRs"])
def test_line_longer_than_64_kib_ends_the_read(deck, line, run_program, tmp_path):
    program = run_program(deck.encode())
    assert program.status == 1
    with pytest.raises(settle.DeckError) as raised:
        settle.parse_deck(deck, name="deck.dat")
    e = raised.value
    assert (e.number, e.line, e.found) == (603, line, "more than 65536 characters")
    assert e.diagnostic == program.diagnostic()
    assert e.diagnostic.startswith("severe (603): line too long, unit 5, file deck.dat")


def test_line_of_64_kib_is_read_and_one_past_the_deck_is_not():
    deck = with_line(with_line(LINED_DECK, 2, "SECOND" + " " * (LONG - 6)), 13,
                     "2.0 2.0" + " " * (LONG - 7)) + "x" * (LONG + 1) + "\n"
    problem = settle.parse_deck(deck, name="deck.dat")
    assert problem.title == ("EDITED PROBLEM", "SECOND")
    problem.title = lined_deck().title
    assert problem == lined_deck()


def test_endless_line_is_refused_without_reading_on(tmp_path, python_env):
    # A writer of blanks without end: the reader stops once the line passes
    # the limit, and the writer finds no one reading.
    fifo = tmp_path / "deck.dat"
    os.mkfifo(fifo)
    writer = subprocess.Popen([sys.executable, "-c", (
        "import sys\n"
        "written = 0\n"
        "try:\n"
        "    with open(sys.argv[1], 'wb', buffering=0) as out:\n"
        "        while written < 2 ** 30:\n"
        "            written += out.write(b' ' * 4096)\n"
        "except BrokenPipeError:\n"
        "    pass\n"
        "print(written)\n"), str(fifo)], stdout=subprocess.PIPE, text=True, env=python_env)
    with pytest.raises(settle.DeckError) as raised:
        settle.read_deck(fifo)
    written = int(writer.communicate(timeout=30)[0])
    assert (raised.value.number, raised.value.line) == (603, 1)
    assert written < 2 ** 20


def test_device_of_zeros_is_refused_at_its_first_byte(python_env):
    # In a child, so that a reader that never stops fails the test.
    done = subprocess.run([sys.executable, "-c", "import settle; settle.read_deck('/dev/zero')"],
                          capture_output=True, text=True, env=python_env, timeout=30)
    assert done.returncode == 1
    assert done.stderr.rstrip().endswith(
        "settle.DeckError: severe (39): error during read, unit 5, file /dev/zero "
        "(line 1, title: a NUL byte in column 1)")
