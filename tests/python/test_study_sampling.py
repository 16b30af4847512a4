"""How a study draws its factors: the stream per sample (mc), a Latin
hypercube of the whole study (lhs) and a scrambled Sobol' sequence (sobol),
each independent of the batches and workers."""

import math
from statistics import NormalDist

import numpy as np
import pytest

import settle
from settle import study as study_module
from settle.study import StudyError, StudyPlan, parse_variation, run_study
from test_study import MAT, MAT_VARIATIONS, files, linear_pad


def lognormal_cdf(mean, sd):
    sigma2 = math.log1p((sd / mean) ** 2)
    normal = NormalDist(math.log(mean) - sigma2 / 2, math.sqrt(sigma2))
    return lambda x: normal.cdf(math.log(x))


def truncnormal_cdf(mean, sd):
    below = NormalDist().cdf(-mean / sd)  # the mass cut off below 0
    return lambda x: (NormalDist(mean, sd).cdf(x) - below) / (1 - below)


def triangular_cdf(low, mode, high):
    def cdf(x):
        if x <= mode:
            return (x - low) ** 2 / ((high - low) * (mode - low))
        return 1 - (high - x) ** 2 / ((high - low) * (high - mode))
    return cdf


def beta23_cdf(low, high):
    # The regularised incomplete beta function I_t(2, 3) = 6t^2 - 8t^3 + 3t^4.
    def cdf(x):
        t = (x - low) / (high - low)
        return 6 * t * t - 8 * t ** 3 + 3 * t ** 4
    return cdf


# Each distribution with its distribution function written out by hand.
DISTRIBUTION_FUNCTIONS = [
    ("uniform(0.8,1.2)", lambda x: (x - 0.8) / 0.4),
    ("normal(1,0.1)", NormalDist(1, 0.1).cdf),
    ("lognormal(1,0.3)", lognormal_cdf(1, 0.3)),
    ("lognormal-cov(1.2,0.25)", lognormal_cdf(1.2, 0.3)),
    ("truncnormal(1,0.6)", truncnormal_cdf(1, 0.6)),
    ("triangular(0.5,0.8,1.5)", triangular_cdf(0.5, 0.8, 1.5)),
    ("beta(2,3,0.5,1.5)", beta23_cdf(0.5, 1.5)),
]


def plan(sampling, samples, seed=5):
    return StudyPlan(linear_pad(), [parse_variation(f"load:PAD={form}")
                                    for form, _ in DISTRIBUTION_FUNCTIONS],
                     seed=seed, sampling=sampling, samples=samples)


@pytest.mark.parametrize("sampling,samples", [("lhs", 997), ("sobol", 1024)])
def test_each_factor_has_one_value_in_each_equal_probability_stratum(sampling, samples):
    # A Latin hypercube is made so; the first 2**m points of a scrambled
    # Sobol' sequence are so in every one of their coordinates.
    drawn = plan(sampling, samples)
    f = drawn.factors(0, samples)
    for k, (form, cdf) in enumerate(DISTRIBUTION_FUNCTIONS):
        strata = sorted(int(cdf(x) * samples) for x in f[:, k])
        assert strata == list(range(samples)), form
    # The same factors whatever batches they are asked in.
    assert np.array_equal(f, np.vstack([drawn.factors(0, 1), drawn.factors(1, 333),
                                        drawn.factors(333, samples)]))
    # Another seed, another design.
    assert not np.array_equal(plan(sampling, samples, seed=6).factors(0, samples), f)


@pytest.mark.parametrize("sampling", ["lhs", "sobol"])
def test_mean_of_a_linear_settlement_is_nearer_the_exact_one_than_monte_carlo_gets(sampling):
    # The pad's settlement is its load times a constant c, so the exact mean
    # under a uniform(0.8, 1.2) load factor is c. The Monte Carlo mean's
    # standard error is 0.4 / sqrt(12 N) c = 0.0036 c at N = 1024; a Latin
    # hypercube's, of a linear response, 0.4 / sqrt(12 N^3) c (one uniform
    # per stratum of width 1 / N), and Sobol' points' error falls as 1 / N.
    problem = linear_pad()
    c = settle.compute(problem).total_settlement.astype(np.float64)
    # Relative: 14 of the Latin hypercube's standard errors, 0.014 of Monte
    # Carlo's.
    tolerance = 5e-5
    variation = [parse_variation("load:PAD=uniform(0.8,1.2)")]

    def errors(kind):
        return np.array([[row["mean"] / exact - 1 for row, exact in zip(run_study(
            problem, variation, 1024, seed=seed, workers=1, sampling=kind).table(), c)]
            for seed in range(1, 9)])
    assert np.abs(errors(sampling)).max() < tolerance
    # Over eight seeds Monte Carlo's root mean square error is near its
    # standard error, far above the tolerance.
    assert np.sqrt((errors("mc") ** 2).mean()) > 10 * tolerance


@pytest.mark.parametrize("sampling,samples", [("lhs", 1000), ("sobol", 1024)])
def test_same_files_on_one_and_two_processes(sampling, samples):
    def run(workers):
        return run_study(settle.read_deck(MAT), [parse_variation(v) for v in MAT_VARIATIONS],
                         samples, seed=11, limit=10.5, workers=workers, sampling=sampling)
    one, two = run(1), run(2)
    assert two.engine == "2 local processes"
    assert files(two) == files(one)
    assert np.array_equal(two.statistics.values, one.statistics.values)
    mc = run_study(settle.read_deck(MAT), [parse_variation(v) for v in MAT_VARIATIONS],
                   samples, seed=11, limit=10.5, workers=1)
    assert not np.array_equal(mc.statistics.values, one.statistics.values)


def test_monte_carlo_factors_are_the_documented_streams():
    # mc, the default: sample i's factor k from the words 2k and 2k + 1 of
    # the Philox blocks i*B to (i+1)*B - 1 keyed by the seed (B = 1 for two
    # factors), a uniform as LOW + (HIGH - LOW) u1, a normal by Box-Muller.
    variations = [parse_variation("load:PAD=uniform(0.8,1.2)"),
                  parse_variation("load:PAD=normal(1,0.1)")]
    words = np.random.Philox(key=21).random_raw(4 * 300).reshape(300, 4)
    u = (words >> np.uint64(11)).astype(np.float64) * 2.0 ** -53
    z = np.sqrt(-2 * np.log(1 - u[:, 2])) * np.cos(2 * math.pi * u[:, 3])
    expected = np.column_stack([0.8 + 0.4 * u[:, 0], 1 + 0.1 * z])
    for drawn in (StudyPlan(linear_pad(), variations, seed=21),
                  StudyPlan(linear_pad(), variations, seed=21, sampling="mc", samples=300)):
        assert np.allclose(drawn.factors(0, 300), expected, rtol=1e-15, atol=0)


@pytest.mark.parametrize("args,message", [
    (["--sampling", "sobol", "--samples", "1000"],
     "--sampling sobol: --samples 1000 is not a power of two, which a Sobol' sequence needs "
     "for its balance; give --samples 512 or 1024"),
    (["--sampling", "sobol", "--samples", "3"], "give --samples 2 or 4"),
    (["--sampling", "lhs", "--samples", str(10 ** 6 + 1)],
     "--sampling lhs: --samples 1000001 is more than 1000000"),
])
def test_sample_counts_a_design_cannot_take_are_refused(args, message, tmp_path, monkeypatch,
                                                        capsys):
    monkeypatch.chdir(tmp_path)
    assert study_module.main([str(MAT), "--vary", "load:all=uniform(0.9,1.1)", "--workers", "1",
                              "--output", "x"] + args) == 1
    err = capsys.readouterr().err
    assert err.startswith("settle.study: ") and message in err and err.count("\n") == 1
    assert list(tmp_path.iterdir()) == []
    sampling, samples = args[1], int(args[3])
    with pytest.raises(StudyError, match="power of two" if sampling == "sobol" else "more than"):
        run_study(linear_pad(), [parse_variation("load:PAD=uniform(0.9,1.1)")], samples,
                  workers=1, sampling=sampling)
