"""Studies that sample until a target error is met, correlated factors, and
what the summary records of them."""

import json
import math
import re
import subprocess
import sys

import numpy as np
import pytest

import settle
from settle import study as study_module
from settle.study import StudyError, StudyPlan, parse_variation, run_study
from settle.trace import spearman
from test_study import MAT, linear_pad

Z = 1.959963984540054


def relative_half_width(k, n):
    """Wilson's 95 % interval of k of n, half its width over k / n, written
    out: z / (1 + z^2/n) sqrt(p q / n + z^2 / 4n^2) / p."""
    if k == 0:
        return math.inf
    p = k / n
    half = Z / (1 + Z * Z / n) * math.sqrt(p * (1 - p) / n + Z * Z / (4 * n * n))
    return half / p


def pad_study(samples, **kw):
    problem = linear_pad()
    unit = float(settle.compute(problem).total_settlement[0])
    # Exceeded when the factor is above 1.1: probability 1/4, so that a
    # relative error of 0.1 needs about z^2 3 / 0.1^2 = 1150 samples.
    return run_study(problem, [parse_variation("load:PAD=uniform(0.8,1.2)"),
                               parse_variation("unit-weight:1=normal(1,0.05)")],
                     samples, seed=4, limit={1: 1.1 * unit}, **kw)


def same_results(a, b):
    assert study_module.csv_text(a) == study_module.csv_text(b)
    assert study_module.svg_text(a) == study_module.svg_text(b)
    ja, jb = study_module.summary(a), study_module.summary(b)
    assert ja["points"] == jb["points"] and ja["samples"] == jb["samples"]
    assert a.statistics.exact == b.statistics.exact
    if a.statistics.exact:
        assert np.array_equal(a.statistics.values, b.statistics.values)


@pytest.mark.parametrize("sampling,run,exact_values,checks", [
    # The most samples outgrow a budget of 10000 totals, the samples taken do not.
    ("mc", {"workers": 1}, 20_000, [250, 500, 1000, 2000, 4000]),
    # The totals outgrow a budget of 300 samples: kept, then histogram.
    ("mc", {"workers": 3}, 600, [250, 500, 1000, 2000, 4000]),
    ("mc", {"workers": 2, "scheduler": "local"}, None, [250, 500, 1000, 2000, 4000]),
    ("sobol", {"workers": 2}, None, [256, 512, 1024, 2048, 4096]),
], ids=["mc-kept", "mc-pool-histogram", "mc-dask", "sobol"])
def test_target_error_stops_at_the_first_check_met_as_a_study_of_that_many(
        sampling, run, exact_values, checks):
    if "scheduler" in run:
        pytest.importorskip("distributed")
    result = pad_study(4096 if sampling == "sobol" else 100_000, sampling=sampling,
                       exact_values=exact_values, target_error=0.1, **run)
    n = result.samples
    assert result.target_error_met and n in checks
    fixed = pad_study(n, sampling=sampling, workers=1, exact_values=exact_values)
    same_results(result, fixed)
    assert np.array_equal(fixed.trace.factors, result.trace.factors)
    # By hand from the totals of the longest run: the error at each check
    # before n is above 0.1, at n within it.
    values = pad_study(max(checks), sampling=sampling, workers=2).statistics.values[:, 0]
    limit = fixed.statistics.limits[0]
    errors = [relative_half_width(int((values[:c] > limit).sum()), c) for c in checks]
    assert [e <= 0.1 for e in errors[:checks.index(n) + 1]] == [False] * checks.index(n) + [True]
    assert result.target_error_reached == pytest.approx(errors[checks.index(n)], rel=1e-12)


def test_target_error_of_a_pairs_differential_settlement():
    # No point has a limit: the pair's probability alone is held to E.
    problem = linear_pad()
    t1, t2 = (float(v) for v in settle.compute(problem).total_settlement)
    kw = {"seed": 4, "workers": 2, "pairs": [(1, 2)], "differential_limit": 1.05 * (t1 - t2)}
    variations = [parse_variation("load:PAD=uniform(0.8,1.2)")]
    result = run_study(problem, variations, 50_000, target_error=0.1, **kw)
    n = result.samples
    assert result.target_error_met
    assert result.target_error_worst == "pair 1-2 differential settlement"
    values = run_study(problem, variations, 4000, **kw).statistics.values.astype(np.float64)
    exceeds = np.abs(values[:, 0] - values[:, 1]) > 1.05 * (t1 - t2)
    errors = {c: relative_half_width(int(exceeds[:c].sum()), c) for c in (250, 500, 1000, 2000)}
    assert errors[n] <= 0.1 and all(e > 0.1 for c, e in errors.items() if c < n)
    assert study_module.summary(result)["pairs"] == study_module.summary(
        run_study(problem, variations, n, **kw))["pairs"]


def test_target_error_not_met_by_the_most_samples_says_so(tmp_path, python_env):
    deck = tmp_path / "mat.dat"
    deck.write_bytes(MAT.read_bytes())
    prefix = tmp_path / "mat"
    done = subprocess.run(
        [sys.executable, "-m", "settle.study", str(deck), "--vary", "load:MAT1=normal(1,0.08)",
         "--limit", "3=10.5", "--limit", "1=10.5", "--samples", "600", "--target-error", "0.05",
         "--seed", "2", "--output", str(prefix), "--workers", "1"],
        capture_output=True, text=True, env=python_env, timeout=120)
    # Point 1 settles far less than the limit: no sample exceeds it.
    assert done.returncode == 0
    assert done.stderr == ("settle.study: warning: target error 0.05 not met in 600 samples "
                           "(--samples, the most): point 1 exceeds its limit in none of them\n")
    assert done.stdout.splitlines()[-1].startswith("600 samples on 1 local process")
    summary = json.loads(prefix.with_suffix(".json").read_text())
    assert (summary["samples"], summary["seed"], summary["sampling"]) == (600, 2, "mc")
    assert (summary["target_error"], summary["target_error_met"]) == (0.05, False)
    assert summary["correlation"] == [] and summary["target_error_of"] == "point 1"


@pytest.mark.parametrize("kw,message", [
    ({"sampling": "lhs", "target_error": 0.1}, "a Latin hypercube does not extend"),
    ({"target_error": 0.0}, "the target error is a positive number"),
    ({"target_error": math.nan}, "the target error is a positive number"),
    ({"target_error": 0.1, "limit": None}, "give --limit"),
    ({"correlation": {(1, 1): 0.5}}, "correlated with itself"),
    ({"correlation": {(1, 4): 0.5}}, "there is no factor 4 (1 to 3"),
    ({"correlation": {("load:PAD", "cv:1"): 0.5}}, "no --vary varies 'cv:1'"),
    ({"correlation": {(1, 2): 1.5}}, "a rank correlation is -1 to 1"),
    ({"correlation": {(1, 2): 0.5, ("2", "load:PAD"): 0.4}}, "correlated already (1,2=0.5)"),
    # Each pair is possible alone, not the three together.
    ({"correlation": {(1, 2): 0.9, (1, 3): 0.9, (2, 3): -0.9}}, "not positive definite"),
    ({"correlation": [[1, 0.5, 0], [0.4, 1, 0], [0, 0, 1]]}, "not symmetric: 0.5 of factors 1,2"),
    ({"correlation": [[1, 0.5], [0.5, 1]]}, "is 2x2, not 3x3"),
    ({"correlation": [[1, 0, 0], [0, 0.9, 0], [0, 0, 1]]}, "0.9, not 1, on its diagonal"),
])
def test_bad_target_errors_and_correlations_are_refused(kw, message):
    kw = {"limit": 5.0, **kw}
    variations = [parse_variation(v) for v in ("load:PAD=normal(1,0.1)",
                                                "unit-weight:1=normal(1,0.05)",
                                                "compressibility:1=uniform(0.9,1.1)")]
    with pytest.raises(StudyError) as raised:
        run_study(linear_pad(), variations, 300, workers=1, **kw)
    assert message in str(raised.value)


def test_a_target_two_factors_vary_is_named_by_its_number():
    variations = [parse_variation(v) for v in ("load:PAD=normal(1,0.1)", "load:PAD=normal(1,0.2)",
                                                "unit-weight:1=normal(1,0.05)")]
    with pytest.raises(StudyError, match="1 and 2 both vary load:PAD; name the factor by its"):
        StudyPlan(linear_pad(), variations, 0, correlation={("load:PAD", 3): 0.3})
    plan = StudyPlan(linear_pad(), variations, 0, correlation={(2, "unit-weight:1"): 0.3})
    assert plan.correlation[1, 2] == plan.correlation[2, 1] == 0.3


def two_pads():
    """Two pads on the linear sand of linear_pad, point 1 between them: its
    settlement is a f1 + b f2 in the pads' load factors."""
    problem = linear_pad()
    problem.areas = [problem.areas[0],
                     settle.LoadedArea("EAST", 1, 5.0, 0.0, 4.0, 4.0, 0.0, 200.0, 0.0)]
    problem.points = [settle.Point(1, 2.5, 0.0, 1)]
    return problem


@pytest.mark.parametrize("sampling,rank", [("mc", 0.6), ("lhs", -0.5), ("sobol", 0.8)])
def test_correlated_normal_loads_give_the_variance_of_their_sum(sampling, rank):
    problem = two_pads()

    def settlement(f1, f2):
        p = problem.copy()
        p.areas[0].load *= f1
        p.areas[1].load *= f2
        return float(settle.compute(p).total_settlement[0])
    base = settlement(1, 1)
    a, b = settlement(2, 1) - base, settlement(1, 2) - base
    assert base == pytest.approx(a + b, rel=1e-5) and min(a, b) > 0.2 * max(a, b)
    s1, s2, n = 0.1, 0.15, 16384
    variations = [parse_variation(f"load:PAD=normal(1,{s1})"),
                  parse_variation("unit-weight:1=uniform(1,1)"),
                  parse_variation(f"load:EAST=normal(1,{s2})")]
    result = run_study(problem, variations, n, seed=9, workers=2, sampling=sampling,
                       correlation={("load:PAD", 3): rank})
    rho = 2 * math.sin(math.pi * rank / 6)
    variance = a * a * s1 * s1 + b * b * s2 * s2 + 2 * a * b * rho * s1 * s2
    # The sample variance of a normal total: relative standard error sqrt(2 / n).
    assert result.statistics.std[0] ** 2 == pytest.approx(variance, rel=4 * math.sqrt(2 / n))
    independent = a * a * s1 * s1 + b * b * s2 * s2
    assert abs(variance - independent) > 10 * math.sqrt(2 / n) * variance
    factors = result.trace.factors
    # Fieller's standard error of a rank correlation: sqrt(1.06 / (n - 3)) (1 - rho^2).
    se = math.sqrt(1.06 / (n - 3)) * (1 - rank * rank)
    assert spearman(factors[:, 0], factors[:, 2]) == pytest.approx(rank, abs=3 * se)
    assert np.all(factors[:, 1] == 1.0)
    plan = StudyPlan(problem, variations, 9, sampling=sampling, samples=n,
                     correlation={(1, 3): rank})
    assert np.array_equal(plan.factors(0, n), np.vstack([plan.factors(0, 100),
                                                         plan.factors(100, n)]))
    if sampling != "mc":
        # The first factor of the pair keeps the design's strata.
        strata = np.sort(np.floor(
            np.array([0.5 * (1 + math.erf((f - 1) / (s1 * math.sqrt(2)))) for f in factors[:, 0]])
            * n)).astype(int)
        assert np.array_equal(strata, np.arange(n))


def test_correlated_factors_keep_their_own_distributions():
    # Drawn otherwise with Generator methods, correlated through their
    # quantiles: each still follows its distribution function (the
    # Kolmogorov-Smirnov distance within its 1 % point, 1.63 / sqrt(n)).
    from test_study_sampling import beta23_cdf, triangular_cdf
    n = 20000
    plan = StudyPlan(linear_pad(), [parse_variation("load:PAD=triangular(0.5,0.8,1.5)"),
                                    parse_variation("unit-weight:1=beta(2,3,0.5,1.5)")],
                     3, correlation=[[1, -0.7], [-0.7, 1]])
    f = plan.factors(0, n)
    for k, cdf in enumerate((triangular_cdf(0.5, 0.8, 1.5), beta23_cdf(0.5, 1.5))):
        shares = np.sort([cdf(x) for x in f[:, k]])
        ks = max(np.max(np.arange(1, n + 1) / n - shares), np.max(shares - np.arange(n) / n))
        assert ks < 1.63 / math.sqrt(n)
    se = math.sqrt(1.06 / (n - 3)) * (1 - 0.49)
    assert spearman(f[:, 0], f[:, 1]) == pytest.approx(-0.7, abs=3 * se)


def test_float32_values_print_at_their_own_shortest_digits():
    for value, text in [(0.1, "0.1"), (1 / 3, "0.33333334"), (7.0, "7"), (2.5e-8, "0.000000025"),
                        (16777217.0, "16777216")]:
        assert study_module.float32_text(value) == text
    result = run_study(linear_pad(), [], 3, workers=1)
    totals = settle.compute(linear_pad()).total_settlement
    extremes = study_module.summary(result)["extremes"]
    assert extremes == [{"point": k + 1, "min": float(str(totals[k])), "max": float(str(totals[k]))}
                        for k in range(2)]


def test_help_states_every_options_default(python_env):
    done = subprocess.run([sys.executable, "-m", "settle.study", "--help"], capture_output=True,
                          text=True, env=python_env, timeout=60)
    options = done.stdout.split("\noptions:\n")[1]
    entries = re.split(r"\n  (?=-)", "\n" + options)[1:]
    assert len(entries) > 15
    for entry in entries:
        if entry.startswith("-h, --help"):
            continue
        assert re.search(r"by\s+default|default:|no\s+default", entry), entry
