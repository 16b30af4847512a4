"""Differential settlement and angular distortion of point pairs in a study:
the closed-form statistics of a settlement linear in its one load factor,
the files and the console, and the pairs and limits the study refuses."""

import csv
import io
import json
import math
import statistics

import numpy as np
import pytest

import settle
from settle import study as study_module
from settle.stats import wilson_interval
from settle.study import StudyError, parse_variation, run_study

N = 20000
_NORMAL = statistics.NormalDist()


def linear_pad():
    """A square pad on one sand layer of F-P slope (S.I.): every settlement
    is the load times a constant. Point 2 is 4 m from point 1, point 3 at
    point 1's plan place."""
    return settle.Problem(
        title=("SQUARE PAD ON SAND", "POINT PAIRS"), unit_system=2,
        layers=[settle.Layer(1, 8.0, 19.0, 1, 1.0)],
        compressibilities=[settle.Compressibility(1, "SAND", slope=-0.05)],
        points=[settle.Point(1, 0.0, 0.0, 1), settle.Point(2, 4.0, 0.0, 1),
                settle.Point(3, 0.0, 0.0, 1)],
        areas=[settle.LoadedArea("PAD", 1, 0.0, 0.0, 6.0, 6.0, 0.0, 120.0, 0.0)])


def uniform_quantile(q):
    return 0.8 + 0.4 * q


def uniform_density(_):
    return 1 / 0.4


def normal_quantile(q):
    return 1 + 0.1 * _NORMAL.inv_cdf(q)


def normal_density(q):
    return _NORMAL.pdf(_NORMAL.inv_cdf(q)) / 0.1


# The factor F of the load; its mean, standard deviation, quantile and
# density at a quantile.
FACTORS = {
    "uniform(0.8,1.2)": (1.0, 0.4 / math.sqrt(12), uniform_quantile, uniform_density),
    "normal(1,0.1)": (1.0, 0.1, normal_quantile, normal_density),
}


@pytest.mark.parametrize("distribution", list(FACTORS))
def test_differential_settlement_and_distortion_are_the_factor_times_constants(distribution):
    problem = linear_pad()
    s1, s2, s3 = settle.compute(problem).total_settlement.astype(np.float64)
    assert s1 == s3 and s1 > s2 > 0
    k = s1 - s2  # the differential settlement of the pair at factor 1, mm
    # The distortion: mm over 1000 mm per m, over the 4 m between the points.
    spread = k / (1000.0 * 4.0)
    mean, sd, quantile, density = FACTORS[distribution]
    # Exceeded when F > 1.1, and the distortion limit when F > 0.9.
    n_limit = 1 / (0.9 * spread)
    result = run_study(problem, [parse_variation(f"load:PAD={distribution}")], N, seed=5,
                       workers=2, pairs=[(2, 1)], differential_limit=1.1 * k,
                       distortion_limit=f"1/{n_limit!r}")
    exceed_share = 1 - _share(quantile, 1.1)
    distortion_share = 1 - _share(quantile, 0.9)

    pair, = result.pairs.table()
    assert (pair["pair"], pair["first"], pair["second"], pair["distance"]) == ("2-1", 2, 1, 4.0)
    for values, scale, limit, share in ((pair["differential"], k, 1.1 * k, exceed_share),
                                        (pair["distortion"], spread, 0.9 * spread,
                                         distortion_share)):
        assert values["mean"] == pytest.approx(scale * mean, abs=4 * scale * sd / math.sqrt(N))
        assert values["std"] == pytest.approx(scale * sd, rel=0.03)
        for q in (0.05, 0.5, 0.95):
            se = math.sqrt(q * (1 - q) / N) / density(q)
            assert values[f"p{round(q * 100):02d}"] == pytest.approx(scale * quantile(q),
                                                                     abs=4 * scale * se)
        assert values["limit"] == pytest.approx(limit, rel=1e-12)
        se = math.sqrt(share * (1 - share) / N)
        assert values["p_exceed"] == pytest.approx(share, abs=4 * se)
        count = round(values["p_exceed"] * N)
        assert (values["p_exceed_lo95"], values["p_exceed_hi95"]) == wilson_interval(count, N)

    # Sample by sample, |S_2 - S_1| of the points' own settlements.
    totals = result.statistics.values.astype(np.float64)
    assert pair["differential"]["mean"] == pytest.approx(
        np.abs(totals[:, 1] - totals[:, 0]).mean(), rel=1e-12)


def test_points_at_one_plan_place_settle_alike_and_have_no_distortion():
    result = run_study(linear_pad(), [parse_variation("load:PAD=normal(1,0.1)")], 300, seed=1,
                       workers=1, pairs=[(1, 3)], differential_limit=1e-3)
    coincident, = result.pairs.table()
    assert coincident["distance"] == 0.0 and coincident["distortion"] is None
    differential = coincident["differential"]
    assert differential["mean"] == differential["std"] == differential["p95"] == 0.0
    assert differential["p_exceed"] == 0.0
    assert "pair 1-3: no angular distortion, the points are at one plan place" in \
        result.statements()


def _share(quantile, value):
    """The probability that the factor is below `value`, by bisection of its
    quantile function."""
    low, high = 1e-9, 1 - 1e-9
    for _ in range(80):
        mid = (low + high) / 2
        low, high = (mid, high) if quantile(mid) < value else (low, mid)
    return low


def test_command_line_writes_the_pairs_to_the_csv_json_and_console(tmp_path, capsys):
    deck = tmp_path / "pad.dat"
    linear_pad().write_deck(deck)
    prefix = tmp_path / "pad"
    args = [str(deck), "--vary", "load:PAD=uniform(0.8,1.2)", "--samples", "400", "--seed", "2",
            "--workers", "1", "--pair", "1,2", "--pair", "3,2", "--differential-limit", "30",
            "--distortion-limit", "1/150", "--output", str(prefix)]
    assert study_module.main(args) == 0
    out = capsys.readouterr().out
    expected = run_study(settle.read_deck(str(deck)),
                         [parse_variation("load:PAD=uniform(0.8,1.2)")],
                         400, seed=2, workers=1, pairs=[(1, 2), (3, 2)], differential_limit=30,
                         distortion_limit="1/150").pairs.table()

    summary = json.loads(prefix.with_suffix(".json").read_text())
    assert summary["pairs"] == expected
    assert (summary["length_unit"], summary["differential_limit"]) == ("M", 30.0)
    assert (summary["distortion_limit"], summary["distortion_limit_given"]) == (1 / 150, "1/150")

    points, pairs = prefix.with_suffix(".csv").read_text().split("\n\n")
    assert [r["point"] for r in csv.DictReader(io.StringIO(points))] == ["1", "2", "3"]
    rows = list(csv.DictReader(io.StringIO(pairs)))
    assert [(r["pair"], r["quantity"]) for r in rows] == [
        ("1-2", "differential"), ("1-2", "distortion"), ("3-2", "differential"),
        ("3-2", "distortion")]
    for row, (pair, quantity) in zip(rows, [(0, "differential"), (0, "distortion"),
                                            (1, "differential"), (1, "distortion")]):
        assert float(row["distance"]) == expected[pair]["distance"]
        for key in ("mean", "std", "p05", "p50", "p95", "p_exceed", "p_exceed_hi95"):
            assert float(row[key]) == expected[pair][quantity][key]

    d = expected[0]["differential"]
    assert (f"pair 1-2 differential settlement exceeds 30 mm with probability "
            f"{d['p_exceed']:.4g} ({round(d['p_exceed'] * 400)} of 400 samples)") in out
    assert "pair 1-2 angular distortion exceeds 1/150 with probability" in out
    assert "pair 3-2 angular distortion: mean " in out


@pytest.mark.parametrize("extra,message", [
    (["--pair", "1,9"], "--pair 1,9: the deck has no settlement point 9"),
    (["--pair", "2,2"], "--pair 2,2: a point paired with itself"),
    (["--pair", "1,2", "--pair", "2,1"], "--pair 2,1: the pair of points 2 and 1 is given twice"),
    (["--pair", "1,3", "--distortion-limit", "1/300"], "points 1 and 3 are both at x 0, y 0"),
    (["--pair", "1,2", "--distortion-limit", "1/0"], "--distortion-limit 1/0: N of 1/N is zero"),
    (["--pair", "1,2", "--distortion-limit", "1/-300"], "1/N with N a positive number"),
    (["--pair", "1,2", "--distortion-limit=-1/300"], "1/N with N a positive number"),
    (["--pair", "1,2", "--distortion-limit", "1/inf"], "1/N with N a positive number"),
    (["--pair", "1,2", "--distortion-limit", "L/300"], "is not an angular distortion 1/N"),
    (["--pair", "1,2", "--differential-limit", "-5"],
     "--differential-limit -5.0: a differential settlement limit is a positive"),
    (["--pair", "1,2", "--differential-limit", "nan"], "--differential-limit nan"),
    (["--differential-limit", "5"], "are of point pairs: give --pair P,Q"),
    (["--distortion-limit", "1/300"], "are of point pairs: give --pair P,Q"),
])
def test_bad_pairs_and_limits_are_refused_before_the_study(tmp_path, capsys, extra, message):
    deck = tmp_path / "pad.dat"
    linear_pad().write_deck(deck)
    status = study_module.main([str(deck), "--vary", "load:PAD=normal(1,0.1)", "--samples", "50",
                                "--workers", "1", "--output", str(tmp_path / "out")] + extra)
    assert status == 1
    said = capsys.readouterr()
    assert said.err.startswith("settle.study: ") and message in said.err
    assert said.out == "" and sorted(p.name for p in tmp_path.iterdir()) == ["pad.dat"]


@pytest.mark.parametrize("item", ["1", "1,2,3", "1,x"])
def test_a_pair_that_is_not_two_point_numbers_is_a_usage_error(tmp_path, capsys, item):
    with pytest.raises(SystemExit) as stop:
        study_module.main([str(tmp_path / "pad.dat"), "--pair", item])
    assert stop.value.code == 2
    said = capsys.readouterr().err
    assert f"argument --pair: {item!r} is not a pair of point numbers P,Q" in said


def test_library_callers_get_the_same_refusals():
    with pytest.raises(StudyError, match="no settlement point 4"):
        run_study(linear_pad(), [], 10, workers=1, pairs=[(4, 1)])
