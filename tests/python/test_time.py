"""Settlement with time from Python: consolidation data as plain objects and
as a file both ways, the library's rules and diagnostics for it (a bad file
as the settlement-time program reports it, data built in Python as the
reader reports the same values), the settlement of a uniform clay against
Terzaghi's solution, and studies of the settlement at a time."""

import json
import math
import os
import pathlib
import re
import subprocess
import sys

import numpy as np
import pytest

import settle
from conftest import ROOT
from settle.study import StudyError, StudyPlan, parse_variation, run_study

LoadStage, LayerDrainage, DrainSet = settle.LoadStage, settle.LayerDrainage, settle.DrainSet


def site():
    """Sand over two clays (S.I.), a mat and a tank with IDs, and a spread
    fill, which has none."""
    return settle.Problem(
        title=("MAT AND TANK ON TWO CLAYS", "SETTLEMENT WITH TIME"), unit_system=2,
        layers=[settle.Layer(1, 2.0, 19.0, 1, 1.0), settle.Layer(2, 8.0, 16.0, 2, 1.0),
                settle.Layer(3, 14.0, 17.0, 2, 1.0)],
        compressibilities=[settle.Compressibility(1, "SAND", slope=-0.01),
                           settle.Compressibility(2, "CLAY", slope=8.0)],
        points=[settle.Point(1, 0.0, 0.0, 1), settle.Point(2, 12.0, 0.0, 1)],
        areas=[settle.LoadedArea("MAT", 1, 0.0, 0.0, 10.0, 10.0, 0.0, 60.0, 0.0),
               settle.LoadedArea("TANK", 2, 12.0, 0.0, 8.0, 0.0, 0.0, 80.0, 0.0)],
        spread_areas=[settle.SpreadArea(0.0, 20.0, 6.0, 6.0, 0.0, 0.0, 14.0, 500.0)],
        spread_method=1)


def site_data():
    """Every kind of record: a free layer, clays with secondary compression
    (0.9 and 3.7 %, which are not their fraction times 100 in double), drains
    with well resistance, a tank staged by its ID with a removal, the spread
    fill by its number."""
    return settle.Consolidation(
        unit_system=2, time_unit="YEARS", times=[0.05, 0.25, 1.0, 4.0, 20.0],
        layers=[LayerDrainage(False), LayerDrainage(True, 1.2, 0.9),
                LayerDrainage(True, 0.8, 3.7, 30.0)],
        bottom_drains=True,
        drains=[DrainSet(-6.0, -6.0, 6.0, 6.0, 10.0, 1.5, "TRIANGULAR", 0.05, 0.2, 3.0, 2.5,
                         150.0, 0.05)],
        stages=[LoadStage("TANK", 0.1, 0.2, 2.0, 0.1), LoadStage(3, 0.0, 0.5)])


def arrays_equal(a, b):
    return all(np.array_equal(getattr(a, f), getattr(b, f), equal_nan=True)
               for f in a.__dataclass_fields__)


def test_data_round_trips_through_the_file(tmp_path):
    problem, built = site(), site_data()
    settle.write_consolidation(built, tmp_path / "site.con")
    read = settle.read_consolidation(tmp_path / "site.con", problem)
    assert read == built
    assert read.name == str(tmp_path / "site.con") and read.warnings == ()
    # Each record keeps its line: the comment, UNITS, TIME, TIMES, BOTTOM.
    assert [layer.file_line for layer in read.layers] == [6, 7, 8]
    assert [s.file_line for s in read.drains + read.stages] == [9, 10, 11]
    # The file of what was read is the same file, and reads back the same.
    assert read.file_text() == built.file_text()
    # The library takes the data built in Python as it takes the file.
    assert arrays_equal(settle.consolidation(problem, built),
                        settle.consolidation(problem, read))


def _time_program():
    program = pathlib.Path(os.environ.get("SETTLE_PROGRAM")
                           or ROOT / "build" / "foundation-settlement")
    path = program.parent / "settlement-time"
    if not os.access(path, os.X_OK):
        pytest.skip(f"the program {path} is not built")
    return path


# A good file changed to a bad one: (the line replaced, its replacement).
BAD_FILES = {
    "c_v below 0": ("LAYER 2 CLAY 1.2 0.9", "LAYER 2 CLAY -0.02 0.9"),
    "no area with the ID": ("LOAD 'TANK' 0.1 0.2 REMOVE 2.0 0.1", "LOAD 'SILO' 0.1 0.2"),
    "a time that is not a number": ("TIMES 0.05 0.25 1.0 4.0 20.0", "TIMES 0.05 0,25x"),
    "layers out of order": ("LAYER 2 CLAY 1.2 0.9", "LAYER 3 CLAY 1.2 0.9"),
    "the deck's other unit system": ("UNITS 2", "UNITS 1"),
    "q_w without k_h": ("2.5 150.0 0.05", "2.5 150.0"),
    "a removal before the loading ends": ("REMOVE 2.0 0.1", "REMOVE 0.2 0.1"),
}


@pytest.mark.parametrize("old,new", BAD_FILES.values(), ids=BAD_FILES.keys())
def test_bad_file_raises_the_programs_diagnostic(old, new, tmp_path):
    problem = site()
    problem.write_deck(tmp_path / "site.dat")
    text = site_data().file_text()
    assert old in text
    (tmp_path / "bad.con").write_text(text.replace(old, new))
    with pytest.raises(settle.ConsolidationError) as raised:
        settle.read_consolidation(tmp_path / "bad.con", problem)
    e = raised.value
    assert isinstance(e, settle.DeckError) and e.unit == 11 and e.line > 0
    done = subprocess.run([_time_program(), "site.dat", str(tmp_path / "bad.con"), "-o", "t.csv"],
                          cwd=tmp_path, capture_output=True)
    assert done.returncode == 1
    assert done.stderr.decode().splitlines()[-1].strip() == e.diagnostic
    assert not (tmp_path / "t.csv").exists()


def test_missing_file_is_not_found(tmp_path):
    with pytest.raises(settle.ConsolidationError) as raised:
        settle.read_consolidation(tmp_path / "none.con", site())
    assert (raised.value.kind, raised.value.unit) == ("not found", 11)


def drain_sets(n):
    return [DrainSet(-6.0, -6.0, 6.0, 6.0, 10.0, 1.5, "SQUARE", 0.05, 0.2, 3.0, 2.5)
            for _ in range(n)]


# Changes to good data: each breaks one rule. The file of the changed data
# (which the writer writes whatever the rules say) and the data itself are
# refused with the same message, about the same record; where the file's
# message names another record's line, the data's has no line to name.
REFUSED_DATA = {
    "c_v below 0": lambda d: setattr(d.layers[1], "cv", -0.02),
    "C_alpha_eps of 100 %": lambda d: setattr(d.layers[2], "secondary_strain", 100.0),
    "times not increasing": lambda d: setattr(d, "times", [1.0, 0.5]),
    # Past a capacity, the reader stops at the first record too many.
    "150 times": lambda d: setattr(d, "times", [k + 1.0 for k in range(150)]),
    "smear zone inside the drain": lambda d: setattr(d.drains[0], "smear_diameter", 0.01),
    "12 drain sets": lambda d: setattr(d, "drains", drain_sets(12)),
    "a removal before the loading ends": lambda d: setattr(d.stages[0], "removal_start", 0.2),
    "an area staged twice": lambda d: setattr(d.stages[1], "area", 2),
    "no area with the ID": lambda d: setattr(d.stages[0], "area", "SILO"),
    "the deck's other unit system": lambda d: setattr(d, "unit_system", 1),
}


@pytest.mark.parametrize("change", REFUSED_DATA.values(), ids=REFUSED_DATA.keys())
def test_data_built_in_python_is_refused_as_its_file_is(change, tmp_path):
    problem, data = site(), site_data()
    change(data)
    settle.write_consolidation(data, tmp_path / "bad.con")
    with pytest.raises(settle.ConsolidationError) as from_file:
        settle.read_consolidation(tmp_path / "bad.con", problem)
    for check in (settle.check_consolidation, settle.consolidation):
        with pytest.raises(settle.ConsolidationError) as built:
            check(problem, data)
        a, b = from_file.value, built.value
        assert (b.message, b.record, b.kind, b.unit) == (
            re.sub(r" \(line \d+\)", "", a.message), a.record, a.kind, a.unit)
        assert (b.line, b.file_name) == (0, "consolidation data")


def test_edited_data_keeps_its_file_lines_in_diagnostics(tmp_path):
    problem = site()
    settle.write_consolidation(site_data(), tmp_path / "site.con")
    data = settle.read_consolidation(tmp_path / "site.con", problem)
    data.stages[0].area = "SILO"
    data.layers[1].cv = 0.0  # the earlier record, refused first
    with pytest.raises(settle.ConsolidationError) as raised:
        settle.check_consolidation(problem, data)
    assert raised.value.diagnostic == (
        f"severe (601): layer 2 has c_v 0 M**2/YEAR: it must be above 0, unit 11, file "
        f"{tmp_path / 'site.con'} (line 7, layer 2)")
    data.layers[1].cv = 1.2
    with pytest.raises(settle.ConsolidationError, match=r"no area of the deck has the ID 'SILO'.*"
                                                        r"\(line 10, load 1\)"):
        settle.check_consolidation(problem, data)


@pytest.mark.parametrize("change,record", [
    (lambda d: setattr(d.layers[1], "consolidates", "yes"), "layer 2"),
    (lambda d: setattr(d, "time_unit", "WEEKS"), "time unit"),
    (lambda d: setattr(d.stages[1], "area", 3.0), "load 2"),
    (lambda d: setattr(d.drains[0], "ch", float("nan")), "drain set 1"),
])
def test_values_of_the_wrong_type_are_refused_naming_the_record(change, record):
    data = site_data()
    change(data)
    with pytest.raises(settle.ConsolidationError) as raised:
        settle.check_consolidation(site(), data)
    assert raised.value.record == record and raised.value.unit == 11


# One uniform clay layer under a load far wider than it is thick, with a
# linear strain against pressure (an F-P slope): the stress increase is the
# load at every depth, and the degree of consolidation is Terzaghi's.
def wide_fill(points=1):
    return settle.Problem(
        title=("WIDE FILL ON ONE CLAY", "LINEAR STRAIN WITH PRESSURE"), unit_system=2,
        layers=[settle.Layer(1, 10.0, 18.0, 1, 1.0)],
        compressibilities=[settle.Compressibility(1, "CLAY", slope=-0.05)],
        points=[settle.Point(n + 1, 0.0, 0.0, 1) for n in range(points)],
        areas=[settle.LoadedArea("FILL", 1, 0.0, 0.0, 2000.0, 2000.0, 0.0, 100.0, 0.0)])


CV = 2.0  # M**2/YEAR


def fill_data(times, bottom_drains=True):
    return settle.Consolidation(unit_system=2, time_unit="YEARS", times=list(times),
                                layers=[LayerDrainage(True, CV)], bottom_drains=bottom_drains)


def terzaghi(tv):
    """The average degree of consolidation at time factor tv, of a uniform
    initial excess pore pressure: 1 - sum 2/M**2 exp(-M**2 tv), M = pi (2m+1)/2."""
    m = np.pi * (2 * np.arange(400) + 1) / 2
    return 1.0 - float(np.sum(2.0 / (m * m) * np.exp(-m * m * tv)))


def time_factor_at(degree):
    low, high = 1e-6, 10.0
    for _ in range(200):
        mid = 0.5 * (low + high)
        low, high = (mid, high) if terzaghi(mid) < degree else (low, mid)
    return low


@pytest.mark.parametrize("bottom_drains,drainage_path", [(True, 5.0), (False, 10.0)],
                         ids=["drained both faces", "drained at the top"])
def test_uniform_clay_consolidates_as_terzaghi(bottom_drains, drainage_path):
    problem = wide_fill()
    factors = np.array([0.01, 0.05, 0.1, 0.197, 0.3, 0.5, 0.848, 1.5, 50.0])
    course = settle.consolidation(problem, fill_data(factors * drainage_path ** 2 / CV,
                                                     bottom_drains))
    assert course.primary.shape == (len(factors), 1, 1) and course.total.shape == (len(factors), 1)
    expected = [terzaghi(tv) for tv in factors]
    for degree in (course.degree_by_settlement[:, 0], course.degree_by_pore_pressure[:, 0],
                   course.layer_degree[:, 0, 0]):
        assert np.allclose(degree, expected, rtol=0, atol=0.002)
    assert abs(course.degree_by_settlement[3, 0] - 0.5) < 0.002  # T_v = 0.197
    # Late, all of the stress increase is effective: the settlement is the
    # program's total settlement to the last bit, with no secondary part.
    total = settle.compute(problem).total_settlement
    assert course.total_primary.dtype == np.float32
    assert course.total_primary[-1, 0] == total[0] == course.final_primary[0]
    assert course.total[-1, 0] == total[0] and not course.secondary.any()
    for degree, found in ((0.5, course.time50[0]), (0.9, course.time90[0])):
        assert found == pytest.approx(time_factor_at(degree) * drainage_path ** 2 / CV, rel=0.01)


def test_times_argument_replaces_the_datas_times():
    problem, data = wide_fill(), fill_data([0.5, 2.0, 8.0])
    some = settle.consolidation(problem, data, times=np.array([2.0, 8.0]))
    every = settle.consolidation(problem, data)
    assert list(some.time) == [2.0, 8.0]
    assert np.array_equal(some.total, every.total[1:])
    assert data.times == [0.5, 2.0, 8.0]
    with pytest.raises(settle.ConsolidationError, match="time 1 is 0 YEARS: it must be after"):
        settle.consolidation(problem, data, times=[0.0])


# Studies of the settlement at a time under an uncertain c_v.
MIDDLE = 0.197 * 5.0 ** 2 / CV  # T_v = 0.197 under the median c_v
LATE = 50.0 * 5.0 ** 2 / CV


def time_study(at_time, workers=1, limit=None):
    return run_study(wide_fill(2), [parse_variation("cv:1=uniform(0.5,1.5)")], 120, seed=5,
                     limit=limit, workers=workers, consolidation=fill_data([1.0]),
                     at_time=at_time)


def test_study_at_a_time_follows_the_factor_on_cv():
    one, two = time_study(MIDDLE), time_study(MIDDLE, workers=2)
    assert np.array_equal(one.statistics.values, two.statistics.values)
    assert one.table() == two.table()
    # Each sample is the settlement at T_v = 0.197 f for its factor f on c_v.
    total = float(settle.compute(wide_fill()).total_settlement[0])
    plan = StudyPlan(wide_fill(2), [parse_variation("cv:1=uniform(0.5,1.5)")], seed=5,
                     consolidation=fill_data([1.0]), time=MIDDLE)
    factors = plan.factors(0, 120)[:, 0]
    expected = [total * terzaghi(0.197 * f) for f in factors]
    assert np.allclose(one.statistics.values[:, 0], expected, rtol=0, atol=0.002 * total)
    assert one.table()[0]["std"] > 0.01 * total
    # Late, every sample has settled all of its total settlement, whatever c_v.
    late = time_study(LATE)
    assert np.array_equal(late.statistics.values, np.full((120, 2), np.float32(total)))


def test_study_without_time_is_the_total_settlement_study():
    problem = wide_fill(2)
    plain = run_study(problem, [parse_variation("load:1=uniform(0.9,1.1)")], 50, seed=3, workers=1)
    at_late = run_study(problem, [parse_variation("load:1=uniform(0.9,1.1)")], 50, seed=3,
                        workers=1, consolidation=fill_data([1.0]), at_time=LATE)
    assert np.array_equal(plain.statistics.values, at_late.statistics.values)


@pytest.mark.parametrize("vary,data,message", [
    ("cv:1=normal(1,0.1)", settle.Consolidation(unit_system=2, times=[1.0],
                                                layers=[LayerDrainage(False)]),
     "soil layer 1 drains freely"),
    ("cv:2=normal(1,0.1)", None, r"the consolidation file has no soil layer 2 \(1 to 1\)"),
    ("ch:1=normal(1,0.1)", None, "the consolidation file has no drain set"),
    ("ch:x=normal(1,0.1)", None, "'x' is not a drain set number"),
])
def test_bad_time_variation_stops_the_study(vary, data, message):
    with pytest.raises(StudyError, match=message):
        run_study(wide_fill(), [parse_variation(vary)], 10, workers=1,
                  consolidation=data or fill_data([1.0]), at_time=MIDDLE)


def test_cv_varies_only_with_the_consolidation_file():
    with pytest.raises(StudyError, match="only with --time and --consolidation"):
        run_study(wide_fill(), [parse_variation("cv:1=normal(1,0.1)")], 10, workers=1)


def test_command_line_studies_the_settlement_at_a_time(tmp_path, python_env):
    problem = wide_fill(2)
    problem.write_deck(tmp_path / "fill.dat")
    settle.write_consolidation(fill_data([1.0]), tmp_path / "fill.con")
    base = [sys.executable, "-m", "settle.study", str(tmp_path / "fill.dat"), "--samples", "120",
            "--seed", "5", "--workers", "1", "--vary", "cv:1=uniform(0.5,1.5)", "--limit", "250",
            "--output", str(tmp_path / "fill")]
    done = subprocess.run(base + ["--time", repr(MIDDLE), "--consolidation",
                                  str(tmp_path / "fill.con")],
                          capture_output=True, text=True, env=python_env)
    assert done.returncode == 0, done.stderr
    summary = json.loads((tmp_path / "fill.json").read_text())
    assert (summary["time"], summary["time_unit"]) == (MIDDLE, "YEARS")
    assert summary["points"] == time_study(MIDDLE, limit=250.0).table()
    assert f"point 1 exceeds 250 mm at {MIDDLE:g} YEARS with probability" in done.stdout
    for wrong, message in ((["--time", "3"], "--time and --consolidation go together"),
                           (["--consolidation", str(tmp_path / "fill.con")], "go together"),
                           (["--time", "0", "--consolidation", str(tmp_path / "fill.con")],
                            "settle.study: --time 0: time 1 is 0 YEARS: it must be after time 0")):
        done = subprocess.run(base + wrong, capture_output=True, text=True, env=python_env)
        assert done.returncode == 1
        assert message in done.stderr
