"""The study's confidence intervals against exact answers, its distributions
against their closed-form moments, the normals it refuses, the limits per
point, the file of samples and the Dask cluster it starts on 127.0.0.1."""

import csv
import math
import subprocess
import sys
from statistics import NormalDist

import numpy as np
import pytest

from conftest import ROOT
from settle.stats import StudyStatistics, order_statistic_ranks, wilson_interval
from settle.study import StudyError, StudyPlan, Variation, parse_variation, run_study
from test_study import MAT, linear_pad

Z = 1.959963984540054


# Wilson's score interval for k of n, to four places from the closed form
# worked by hand: (p + z^2/2n -+ z sqrt(p(1-p)/n + z^2/4n^2)) / (1 + z^2/n).
@pytest.mark.parametrize("k,n,low,high", [
    (0, 10, 0.0, 0.2775),
    (1, 20, 0.0089, 0.2361),
    (5, 10, 0.2366, 0.7634),
    (10, 10, 0.7225, 1.0),
])
def test_wilson_interval_of_k_in_n(k, n, low, high):
    lo, hi = wilson_interval(k, n)
    assert (lo, hi) == (pytest.approx(low, abs=5e-5), pytest.approx(high, abs=5e-5))
    assert hi > 0 and lo < 1


def binomial_cdf(k, n, q):
    """P(B <= k) of B(n, q), summed exactly."""
    return sum(math.comb(n, j) * q ** j * (1 - q) ** (n - j) for j in range(k + 1))


@pytest.mark.parametrize("n,q", [(100, 0.5), (100, 0.05), (250, 0.95), (1000, 0.05)])
def test_order_statistic_interval_of_a_uniform_sample_reads_the_binomial_ranks(n, q):
    low, high = order_statistic_ranks(n, q)
    if (n, q) == (100, 0.5):
        assert (low, high) == (40, 61)  # the median's 95 % ranks of 100 in the tables
    # l the highest rank with P(B <= l - 1) <= 0.025, u the lowest with
    # P(B <= u - 1) >= 0.975, so that they cover at least 95 %.
    assert binomial_cdf(low - 1, n, q) <= 0.025 < binomial_cdf(low, n, q)
    assert binomial_cdf(high - 2, n, q) < 0.975 <= binomial_cdf(high - 1, n, q)
    # A shuffled sample of the ranks themselves: the ends are the ranks.
    stats = StudyStatistics(n, 1, None)
    stats.add(0, np.random.default_rng(1).permutation(np.arange(1, n + 1, dtype=np.float32))
              .reshape(n, 1))
    sketch = StudyStatistics(n, 1, None, exact_values=0)
    sketch.add(0, stats.values.copy())
    k = [5.0, 50.0, 95.0].index(q * 100)
    assert stats.percentile_intervals()[0][k] == (low, high)
    s_low, s_high = sketch.percentile_intervals()[0][k]
    assert (s_low, s_high) == (pytest.approx(low, rel=1.001e-4), pytest.approx(high, rel=1.001e-4))


def test_order_statistic_ranks_of_a_large_study_follow_the_normal_approximation():
    n, q = 10 ** 9, 0.05
    low, high = order_statistic_ranks(n, q)
    half = Z * math.sqrt(n * q * (1 - q))
    assert abs(low - (n * q - half)) < 3 and abs(high - (n * q + half)) < 3


def test_small_studies_have_no_percentile_end_they_cannot_reach():
    # 0.95**71 > 0.025 >= 0.95**72: 72 samples are the fewest for a lower end
    # of the 5th percentile.
    assert order_statistic_ranks(71, 0.05)[0] is None
    assert order_statistic_ranks(72, 0.05)[0] == 1
    assert order_statistic_ranks(71, 0.95)[1] is None
    assert order_statistic_ranks(72, 0.95)[1] == 72


def test_mean_interval_of_a_normal_load_factor_on_a_linear_layer():
    problem = linear_pad()
    unit = settle_total(problem)
    n, sd = 4000, 0.05
    result = run_study(problem, [parse_variation(f"load:PAD=normal(1,{sd})")], n, seed=5,
                       limit=float(unit[0]) * (1 + sd), workers=1)
    for row, c in zip(result.table(), unit):
        assert row["mean_se"] == pytest.approx(c * sd / math.sqrt(n), rel=0.05)
        assert row["mean_lo95"] < c < row["mean_hi95"]
        # The 5th and 95th percentiles of the factor are 1 -+ 1.645 sd.
        for name, exact in (("p05", 1 - 1.6448536 * sd), ("p95", 1 + 1.6448536 * sd)):
            assert row[f"{name}_lo95"] < c * exact < row[f"{name}_hi95"]
    # The limit is the settlement one standard deviation up: exceeded with
    # probability 1 - Phi(1).
    row, chance = result.table()[0], 1 - NormalDist().cdf(1)
    assert row["p_exceed_lo95"] < chance < row["p_exceed_hi95"]
    assert row["p_exceed_se"] == pytest.approx(math.sqrt(chance * (1 - chance) / n), rel=0.05)


def settle_total(problem):
    import settle
    return settle.compute(problem).total_settlement.astype(np.float64)


def phi(x):
    return math.exp(-0.5 * x * x) / math.sqrt(2 * math.pi)


def truncnormal_moments(mean, sd, low, high):
    a, b = (low - mean) / sd, (high - mean) / sd
    mass = NormalDist().cdf(b) - NormalDist().cdf(a)
    pb = 0.0 if b == math.inf else phi(b)
    bpb = 0.0 if b == math.inf else b * pb
    shift = (phi(a) - pb) / mass
    return mean + sd * shift, sd * sd * (1 + (a * phi(a) - bpb) / mass - shift * shift)


# (distribution, mean, variance, least, greatest) of the factor, in closed form.
DISTRIBUTIONS = [
    ("truncnormal(1,0.5)", *truncnormal_moments(1, 0.5, 0, math.inf), 0.0, math.inf),
    ("truncnormal(1,0.3,0.8,1.1)", *truncnormal_moments(1, 0.3, 0.8, 1.1), 0.8, 1.1),
    ("triangular(0.5,0.8,1.5)", 2.8 / 3,
     (0.25 + 0.64 + 2.25 - 0.4 - 0.75 - 1.2) / 18, 0.5, 1.5),
    ("beta(2,3,0.5,1.5)", 0.5 + 0.4, 6 / (25 * 6), 0.5, 1.5),
    ("lognormal-cov(1.2,0.3)", 1.2, (1.2 * 0.3) ** 2, 0.0, math.inf),
]


@pytest.mark.parametrize("distribution,mean,var,least,greatest", DISTRIBUTIONS,
                         ids=[d[0] for d in DISTRIBUTIONS])
def test_distributions_have_their_closed_form_mean_and_variance(distribution, mean, var, least,
                                                                greatest):
    n = 100_000
    plan = StudyPlan(linear_pad(), [parse_variation(f"load:PAD={distribution}")], seed=9)
    f = plan.factors(0, n)[:, 0]
    assert np.array_equal(f[:700], np.concatenate([plan.factors(0, 250)[:, 0],
                                                   plan.factors(250, 700)[:, 0]]))
    assert least <= f.min() and f.max() <= greatest and f.min() > 0
    # Tolerances of five standard errors: of the mean sd / sqrt(n), of the
    # variance sqrt((m4 - var^2) / n) with the sample's fourth moment.
    m4 = ((f - f.mean()) ** 4).mean()
    assert f.mean() == pytest.approx(mean, abs=5 * math.sqrt(var / n))
    assert f.var() == pytest.approx(var, abs=5 * math.sqrt((m4 - var * var) / n))
    other = StudyPlan(linear_pad(), plan.variations, seed=10).factors(0, 100)[:, 0]
    assert not np.array_equal(other, f[:100])


@pytest.mark.parametrize("distribution,message", [
    ("normal(1,0.2128)", "zero or negative with probability 1.31e-06"),  # 4.7 sd
    ("normal(0,0)", "truncnormal(0,0)"),
    ("truncnormal(1,0.1,2,3)", "the bounds hold"),
    ("truncnormal(1,0.1,-1,3)", "0 <= LO < HI"),
    ("triangular(0.8,0.7,1.2)", "LO <= MODE <= HI"),
    ("beta(2,0,0.5,1.5)", "ALPHA > 0 and BETA > 0"),
    ("beta(2,2,1.5,0.5)", "0 <= LO < HI"),
    ("lognormal-cov(0,0.2)", "positive mean"),
    ("normal(1,0.1,3)", "normal takes 2 parameters, not 3"),
])
def test_distributions_refuse_parameters_that_give_bad_factors(distribution, message):
    with pytest.raises(StudyError, match=message.replace("(", r"\(").replace(")", r"\)")):
        parse_variation(f"load:PAD={distribution}")
    # The same from Python, the Variation made directly, before any sample.
    target, params = distribution.split("(")
    values = [float(x) for x in params.rstrip(")").split(",")]
    v = Variation("load", "PAD", target, values[0], values[1], tuple(values[2:]))
    with pytest.raises(StudyError, match="load:PAD="):
        run_study(linear_pad(), [v], 10, workers=1)


def test_a_normal_within_its_share_of_nonpositive_factors_runs():
    # 4.8 sd: a probability of 7.9e-7 of a factor at or below 0.
    run_study(linear_pad(), [parse_variation("load:PAD=normal(1,0.2083)")], 10, workers=1)


def command(args, python_env, cwd=None):
    return subprocess.run([sys.executable, "-m", "settle.study"] + args, capture_output=True,
                          text=True, env=python_env, cwd=cwd, timeout=120)


def test_command_line_without_vary_is_refused(tmp_path, python_env):
    done = command([str(MAT), "--output", str(tmp_path / "x")], python_env)
    assert done.returncode == 1
    assert done.stderr == ("settle.study: nothing varies: give at least one --vary "
                           "TARGET=DISTRIBUTION\n")
    assert list(tmp_path.iterdir()) == []


def test_limits_per_point_and_the_file_of_samples(tmp_path, python_env):
    prefix, samples = tmp_path / "mat", tmp_path / "samples.csv"
    vary = ["load:MAT1=truncnormal(1,0.1)", "compressibility:2=triangular(0.8,1,1.3)"]
    args = [str(MAT), "--samples", "300", "--seed", "4", "--workers", "2", "--output",
            str(prefix), "--limit", "10", "--limit", "3=11", "--limit", "1=9.5",
            "--samples-out", str(samples)]
    for v in vary:
        args += ["--vary", v]
    done = command(args, python_env)
    assert done.returncode == 0, done.stderr
    data = samples.read_bytes()
    assert data.count(b"\r\n") == 301 and data.count(b"\n") == 301
    rows = list(csv.reader(data.decode().splitlines()))
    header, body = rows[0], np.array(rows[1:], dtype=np.float64)
    # The totals are single-precision values at their own digits, never more
    # than the 9 significant digits a single-precision value needs (as a
    # double's shortest text, 273.0303955078125, would have), and each reads
    # back to the study's single-precision total.
    texts = [t for row in rows[1:] for t in row[3:]]
    assert max(len(t.replace(".", "").lstrip("0")) for t in texts) <= 9
    body[:, 3:] = body[:, 3:].astype(np.float32)
    assert header[:3] == ["sample", f"factor 1 {vary[0]}", f"factor 2 {vary[1]}"]
    assert header[3] == "point 1 (in.)"
    assert np.array_equal(body[:, 0], np.arange(300))
    plan = StudyPlan(_read(), [parse_variation(v) for v in vary], seed=4)
    assert np.array_equal(body[:, 1:3], plan.factors(0, 300))
    with open(f"{prefix}.csv") as f:
        table = list(csv.DictReader(f))
    assert len(header) == 3 + len(table)
    limits = {1: 9.5, 3: 11.0}
    for p, row in enumerate(table):
        limit = limits.get(int(row["point"]), 10.0)
        assert float(row["limit"]) == limit
        exceeding = int((body[:, 3 + p] > limit).sum())
        assert float(row["p_exceed"]) == exceeding / 300
        assert float(row["mean"]) == pytest.approx(body[:, 3 + p].mean(), rel=1e-12)
    assert "point 1 exceeds 9.5 in. with probability" in done.stdout
    assert "point 3 exceeds 11 in. with probability" in done.stdout


def _read():
    import settle
    return settle.read_deck(MAT)


@pytest.mark.parametrize("extra,message", [
    (["--limit", "1=9", "--limit", "1=10"], "--limit: point 1 has two limits (9 and 10)"),
    (["--limit", "9", "--limit", "10"], "given more than once (9 and 10)"),
    (["--limit", "99=9"], "--limit 99=9: the deck has no settlement point 99"),
    (["--limit", "a=9"], "neither a limit L nor P=L"),
    (["--samples-out", "mat.dat"], "the output mat.dat is the deck mat.dat"),
])
def test_command_line_refuses_bad_limits_and_a_samples_file_that_is_the_deck(
        extra, message, tmp_path, python_env):
    (tmp_path / "mat.dat").write_bytes(MAT.read_bytes())
    done = command(["mat.dat", "--vary", "load:all=uniform(0.9,1.1)", "--output", "x",
                    "--samples", "10"] + extra, python_env, cwd=tmp_path)
    assert done.returncode != 0 and message in done.stderr
    assert sorted(p.name for p in tmp_path.iterdir()) == ["mat.dat"]
    assert (tmp_path / "mat.dat").read_bytes() == MAT.read_bytes()


def test_help_gives_every_default(python_env):
    text = command(["--help"], python_env).stdout
    options = text.split("options:")[1]
    entries = [e for e in options.split("\n  -") if e.strip()][1:]  # past --help
    for entry in entries:
        name = entry.split()[0]
        if name in ("-force",):  # a switch: off unless given
            continue
        assert "default" in " ".join(entry.split()), name


def test_local_cluster_of_the_study_listens_on_127_0_0_1_only():
    distributed = pytest.importorskip("distributed")
    from settle.study import local_cluster
    with local_cluster(2) as cluster:
        assert cluster.scheduler_address.startswith("tcp://127.0.0.1:")
        with distributed.Client(cluster) as client:
            workers = client.scheduler_info()["workers"]
            assert len(workers) == 2
            assert all(a.startswith("tcp://127.0.0.1:") for a in workers)
        # No dashboard unless its address is named; every listener, the HTTP
        # server's too, on 127.0.0.1.
        from distributed.comm import get_tcp_server_addresses
        http = get_tcp_server_addresses(cluster.scheduler.http_server)
        assert http and all(host == "127.0.0.1" for host, _ in http)
        assert not any("bokeh" in str(r) for r in cluster.scheduler.http_application.wildcard_router.rules)
        assert all(listener.contact_address.startswith("tcp://127.0.0.1:")
                   for listener in cluster.scheduler.listeners)
    result = run_study(linear_pad(), [parse_variation("load:PAD=uniform(0.9,1.1)")], 200,
                       workers=2, scheduler="local")
    assert result.engine.startswith("Dask cluster at tcp://127.0.0.1:")
