"""Sobol' indices of a study: Saltelli's estimators against the exact indices
of the Ishigami function and of settlements whose variance splits by hand,
their intervals' coverage, and the command line's files."""

import csv
import json
import math

import numpy as np
import pytest

import settle
from settle import study as study_module
from settle.sensitivity import estimate, sobol_indices
from settle.study import parse_variation
from test_study import MAT, linear_pad


def ishigami(u):
    x = -math.pi + 2 * math.pi * u
    return (np.sin(x[:, 0]) + 7 * np.sin(x[:, 1]) ** 2
            + 0.1 * x[:, 2] ** 4 * np.sin(x[:, 0]))[:, None]


# Ishigami's a = 7, b = 0.1: V = a^2/8 + b pi^4/5 + b^2 pi^8/18 + 1/2,
# V1 = (1 + b pi^4/5)^2 / 2, V2 = a^2/8, V13 = b^2 pi^8 (1/18 - 1/50).
_V1 = 0.5 * (1 + 0.1 * math.pi ** 4 / 5) ** 2
_V2 = 49 / 8
_V13 = 0.01 * math.pi ** 8 * (1 / 18 - 1 / 50)
_V = _V1 + _V2 + _V13
ISHIGAMI_FIRST = np.array([_V1, _V2, 0.0]) / _V
ISHIGAMI_TOTAL = np.array([_V1 + _V13, _V2, _V13]) / _V


def test_ishigami_indices_unbiased_and_their_intervals_hold_95_percent():
    # 200 independent estimates of N = 2000: their mean is the exact index
    # within four standard errors of a mean, and each 95 % interval holds
    # the exact index about 95 times in 100 (binomial sd 1.5 %).
    runs = [estimate(ishigami, 3, 2000, seed) for seed in range(200)]
    for column, exact in ((0, ISHIGAMI_FIRST), (2, ISHIGAMI_TOTAL)):
        values = np.array([r[column][0] for r in runs])
        se = np.array([r[column + 1][0] for r in runs])
        spread = values.std(axis=0, ddof=1) / math.sqrt(len(runs))
        assert np.all(np.abs(values.mean(axis=0) - exact) < 4 * spread + 1e-12), column
        # The asymptotic standard error is the estimates' own spread.
        assert np.allclose(se.mean(axis=0)[:2], values.std(axis=0)[:2], rtol=0.2)
        held = np.abs(values - exact) <= 1.959963984540054 * se
        assert 0.91 <= held.mean() <= 0.985, (column, held.mean(axis=0))


def two_pads():
    """The square pad on sand (settlement linear in each load) and a second
    area beside it."""
    p = linear_pad()
    return settle.Problem(title=p.title, unit_system=2, layers=p.layers,
                          compressibilities=p.compressibilities, points=p.points,
                          areas=list(p.areas) + [
                              settle.LoadedArea("SIDE", 1, 3.0, 0.0, 3.0, 4.0, 0.0, 80.0, 0.0)])


def alone(problem, area):
    """Each point's settlement under one area alone, with the deck's load."""
    only = settle.Problem(title=problem.title, unit_system=2, layers=problem.layers,
                          compressibilities=problem.compressibilities, points=problem.points,
                          areas=[a for a in problem.areas if a.id == area])
    return np.array([float(v) for v in settle.total_settlement(only)])


def additive_case():
    # S = a1 f1 + a2 f2: S_i = a_i^2 var(f_i) / sum, no interaction.
    problem = two_pads()
    a = np.stack([alone(problem, "PAD"), alone(problem, "SIDE")], axis=1)  # [point, factor]
    var = np.array([0.1 ** 2, 1 / 12])  # normal(1,0.1), uniform(0.5,1.5)
    share = a * a * var
    first = share / share.sum(axis=1, keepdims=True)
    return (problem, ["load:PAD=normal(1,0.1)", "load:SIDE=uniform(0.5,1.5)"], first, first)


def product_case():
    # S = c f1 f2 (the slope and the load), means 1, variances v1, v2:
    # V = (1 + v1)(1 + v2) - 1, V_i = v_i, the interaction v1 v2.
    v1, v2 = 0.3 ** 2, 0.4 ** 2
    V = v1 + v2 + v1 * v2
    first = np.array([[v1 / V, v2 / V]] * 2)
    total = np.array([[(v1 + v1 * v2) / V, (v2 + v1 * v2) / V]] * 2)
    half = 0.4 * math.sqrt(3)  # a uniform of mean 1 and SD 0.4
    return (linear_pad(), ["compressibility:1=lognormal(1,0.3)",
                           f"load:PAD=uniform({1 - half!r},{1 + half!r})"], first, total)


@pytest.mark.parametrize("case", [additive_case, product_case])
def test_settlement_indices_match_their_exact_values(case):
    problem, forms, first, total = case()
    s = sobol_indices(problem, [parse_variation(f) for f in forms], 20000, seed=4)
    assert s.evaluations == 20000 * 4
    for name, exact in (("first", first), ("total", total)):
        # Within three standard errors (each 99.7 %), which N = 20000 makes
        # a few hundredths.
        error = np.abs(getattr(s, name) - exact)
        assert np.all(error <= 3 * getattr(s, name + "_se")), (name, getattr(s, name), exact)
        assert np.all(error < 0.03), name


def test_indices_depend_on_the_seed_and_n_alone_and_a_still_point_has_none():
    problem = linear_pad()
    forms = [parse_variation("load:PAD=normal(1,0.1)"),
             parse_variation("unit-weight:1=uniform(0.9,1.1)")]
    one = sobol_indices(problem, forms, 3000, seed=9)
    again = sobol_indices(problem, forms, 3000, seed=9)
    other = sobol_indices(problem, forms, 3000, seed=10)
    assert np.array_equal(one.first, again.first) and np.array_equal(one.total, again.total)
    assert not np.array_equal(one.first, other.first)
    # The unit weight of sand of F-P slope moves no settlement: total index 0.
    assert np.all(one.total[:, 1] == 0)
    none = sobol_indices(problem, [parse_variation("unit-weight:1=uniform(0.9,1.1)")], 10,
                         seed=1)
    assert np.all(np.isnan(none.first)) and np.all(none.variance == 0)


def test_command_line_writes_the_indices_and_draws_them_on_the_tornado(tmp_path, capsys):
    deck = tmp_path / "mat.dat"
    deck.write_bytes(MAT.read_bytes())
    prefix = tmp_path / "mat"
    args = [str(deck), "--vary", "compressibility:2=lognormal(1,0.25)", "--vary",
            "load:MAT1=normal(1,0.08)", "--samples", "300", "--workers", "1", "--seed", "2",
            "--points", "3", "--output", str(prefix)]
    assert study_module.main(args) == 0
    plain_tornado = (tmp_path / "mat-tornado.svg").read_text()
    plain = json.loads((tmp_path / "mat.json").read_text())
    assert not (tmp_path / "mat-sobol.csv").exists() and "sobol" not in plain
    capsys.readouterr()
    assert study_module.main(args + ["--sobol-indices", "500"]) == 0
    out = capsys.readouterr().out
    problem = settle.read_deck(str(deck))
    expected = sobol_indices(problem, [parse_variation("compressibility:2=lognormal(1,0.25)"),
                                       parse_variation("load:MAT1=normal(1,0.08)")], 500, 2)
    text = (tmp_path / "mat-sobol.csv").read_text()
    assert text.splitlines()[0] == ("point,factor,first,first_se,first_lo95,first_hi95,total,"
                                    "total_se,total_lo95,total_hi95")
    rows = list(csv.DictReader(text.splitlines()))
    assert rows[0]["factor"] == "compressibility:2=lognormal(1,0.25)"
    assert len(rows) == 2 * len(problem.points)
    point3 = [r for r in rows if r["point"] == "3"]
    p = [q.number for q in problem.points].index(3)
    assert [float(r["first"]) for r in point3] == list(expected.first[p])
    assert [float(r["total_hi95"]) for r in point3] == list(expected.interval("total")[1][p])
    summary = json.loads((tmp_path / "mat.json").read_text())
    assert summary.pop("sobol")["evaluations"] == 2000
    assert summary == plain  # the study's own results as they were
    tornado = (tmp_path / "mat-tornado.svg").read_text()
    assert f"S {expected.first[p, 0]:.3f} ST {expected.total[p, 0]:.3f}" in tornado
    assert " ST " not in plain_tornado and "Sobol'" not in plain_tornado
    assert f"point 3 compressibility:2=lognormal(1,0.25): Sobol' first-order " \
           f"{expected.first[p, 0]:.4f}" in out
    assert "mat-sobol.csv" in out
    # Few base samples: a warning of how rough the indices are, and of the N
    # that would do (the half-width falls as 1/sqrt(N)).
    assert study_module.main(args + ["--sobol-indices", "50"]) == 0
    err = capsys.readouterr().err
    rough = sobol_indices(problem, expected.variations, 50, 2)
    half = 1.959963984540054 * np.nanmax(np.concatenate((rough.first_se, rough.total_se)))
    assert f"settle.study: warning: the 95 % intervals of the Sobol' indices reach " \
           f"+-{half:.2f}" in err
    needed = int(err.split("about ")[1].split()[0])
    assert 50 * (half / 0.05) ** 2 <= needed <= 1.1 * 50 * (half / 0.05) ** 2


@pytest.mark.parametrize("extra,message", [
    (["--sobol-indices", "1"], "--sobol-indices 1: the base samples N are 2 to"),
    (["--sobol-indices", "100", "--vary", "load:MAT1=normal(1,0.08)", "--correlate",
      "1,2=0.5"], "--sobol-indices takes independent factors"),
])
def test_command_line_refuses_bad_sobol_requests_before_the_study(tmp_path, capsys, extra,
                                                                  message):
    prefix = tmp_path / "mat"
    args = [str(MAT), "--vary", "compressibility:2=lognormal(1,0.25)", "--samples", "300",
            "--workers", "1", "--output", str(prefix)] + extra
    assert study_module.main(args) == 1
    assert message in capsys.readouterr().err
    assert not list(tmp_path.iterdir())
