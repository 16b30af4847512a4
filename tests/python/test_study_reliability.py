"""Small probabilities of exceeding a limit by FORM and importance sampling,
against the closed form of lognormal factors on a settlement proportional
to them: ln S is then linear in the standard normals, so FORM is exact."""

import csv
import json
import math
import subprocess
import sys
from statistics import NormalDist

import pytest

import settle
from settle import study as study_module
from settle.reliability import check_reliability_request, reliability
from settle.study import StudyError, parse_variation
from test_study import MAT, linear_pad

pytest.importorskip("openturns", reason="OpenTURNS (Debian's python3-openturns) is not "
                                        "installed: FORM and importance sampling untested")

PHI = NormalDist()


def log_parameters(mean, sd):
    """(mu, sigma) of ln f for a lognormal factor of its own mean and SD."""
    sigma = math.sqrt(math.log1p((sd / mean) ** 2))
    return math.log(mean) - sigma * sigma / 2, sigma


# Lognormal factors (mean, SD) on the pad's settlement s0 at point 1: the load
# alone, then the load times the slope of the sand.
CASES = [
    ("load", ["load:PAD=lognormal(1,0.3)"], [(1, 0.3)]),
    ("load and slope", ["load:PAD=lognormal(1,0.3)", "compressibility:1=lognormal(1.1,0.2)"],
     [(1, 0.3), (1.1, 0.2)]),
]


@pytest.mark.parametrize("name,forms,factors", CASES, ids=[c[0] for c in CASES])
def test_form_exact_and_importance_sampling_within_its_interval_at_one_in_a_million(
        name, forms, factors):
    problem = linear_pad()
    s0 = float(settle.total_settlement(problem)[0])
    mus, sigmas = zip(*(log_parameters(m, s) for m, s in factors))
    spread = math.sqrt(sum(s * s for s in sigmas))
    # ln S = ln s0 + sum(mu_k + sigma_k u_k): P(S > L) = Phi(-(ln(L/s0) - sum mu) / spread).
    beta = -PHI.inv_cdf(1e-6)
    limit = s0 * math.exp(sum(mus) + spread * beta)
    exact = PHI.cdf(-(math.log(limit / s0) - sum(mus)) / spread)
    [r] = reliability(problem, [parse_variation(f) for f in forms], [limit, None], "is",
                      samples=20000, seed=7)
    assert r.point == 1 and r.warnings == []
    # The settlement is held in single precision: beta to about 1e-7.
    assert r.beta == pytest.approx(beta, rel=1e-6)
    assert r.p_form == pytest.approx(exact, rel=1e-5)
    # The design point: u*_k = beta sigma_k / spread, the factor exp(mu_k +
    # sigma_k u*_k); its direction is found from differences of settlements
    # of single precision, to about 1e-5.
    u = [beta * s / spread for s in sigmas]
    assert r.design_u == pytest.approx(u, rel=5e-5)
    assert r.design_factors == pytest.approx([math.exp(m + s * x) for m, s, x in
                                              zip(mus, sigmas, u)], rel=5e-5)
    assert r.importance == pytest.approx([s * s / spread ** 2 for s in sigmas], abs=5e-5)
    assert r.design_settlement == pytest.approx(limit, rel=1e-6)
    # Importance sampling: the exact value within its 95 % interval, which is
    # narrow (about half the samples fail about the design point).
    assert r.p_is_lo95 <= exact <= r.p_is_hi95
    assert 0.3 < r.failing / r.samples < 0.7
    assert r.p_is_se == pytest.approx(r.p_is_cov * r.p_is)
    # Its coefficient of variation: the failure domain is the half-space
    # beyond beta along u*, where E_q[w^2] = exp(beta^2) Phi(-2 beta).
    second = math.exp(beta * beta) * 0.5 * math.erfc(2 * beta / math.sqrt(2))
    cov = math.sqrt((second - exact * exact) / r.samples) / exact
    assert r.p_is_cov == pytest.approx(cov, rel=0.1) and cov < 0.02


def test_the_same_seed_the_same_estimate_and_form_alone_draws_nothing():
    problem = linear_pad()
    forms = [parse_variation("load:PAD=lognormal(1,0.3)")]
    limits = [3 * float(settle.total_settlement(problem)[0]), None]
    one = reliability(problem, forms, limits, "is", samples=1000, seed=3)[0]
    assert one.p_is == reliability(problem, forms, limits, "is", samples=1000, seed=3)[0].p_is
    assert one.p_is != reliability(problem, forms, limits, "is", samples=1000, seed=4)[0].p_is
    form = reliability(problem, forms, limits, "form", seed=3)[0]
    assert form.samples == 0 and form.p_is is None and form.beta == one.beta


def test_command_line_writes_the_probabilities_of_the_points_with_limits(tmp_path, capsys):
    problem = linear_pad()
    mu, sigma = log_parameters(1, 0.3)
    deck = tmp_path / "pad.dat"
    problem.write_deck(deck)
    s0 = float(settle.total_settlement(settle.read_deck(str(deck)))[0])
    limit = round(s0 * math.exp(mu + 4 * sigma), 3)
    exact = PHI.cdf(-(math.log(limit / s0) - mu) / sigma)
    prefix = tmp_path / "pad"
    assert study_module.main([str(deck), "--vary", "load:PAD=lognormal(1,0.3)", "--samples",
                              "500", "--workers", "1", "--limit", f"1={limit}",
                              "--reliability", "is", "--reliability-samples", "5000",
                              "--output", str(prefix)]) == 0
    out = capsys.readouterr().out
    text = (tmp_path / "pad-reliability.csv").read_text()
    assert text.splitlines()[0] == (
        "point,limit,beta,p_form,design_settlement,form_evaluations,is_samples,is_failing,"
        "p_is,p_is_se,p_is_cov,p_is_lo95,p_is_hi95,\"design load:PAD=lognormal(1,0.3)\","
        "\"u load:PAD=lognormal(1,0.3)\",\"importance load:PAD=lognormal(1,0.3)\"")
    [row] = list(csv.DictReader(text.splitlines()))
    assert int(row["point"]) == 1 and float(row["p_form"]) == pytest.approx(exact, rel=1e-5)
    # The design point's settlement is single precision, at its own digits
    # (never a double's 17), and is the limit there.
    assert len(row["design_settlement"].replace(".", "").lstrip("0")) <= 9
    assert float(row["design_settlement"]) == pytest.approx(limit, rel=1e-5)
    summary = json.loads((tmp_path / "pad.json").read_text())["reliability"]
    assert summary["method"] == "is" and summary["points"][0]["is_samples"] == 5000
    assert f"FORM beta {-PHI.inv_cdf(exact):.4f}" in out
    assert "importance sampling probability" in out


@pytest.mark.parametrize("extra,message", [
    (["--reliability", "form"], "--reliability needs a --limit of a point"),
    (["--reliability", "form", "--limit", "3=10", "--points", "4"],
     "--reliability needs a --limit of a point of --points"),
    (["--reliability", "form", "--limit", "10", "--reliability-samples", "500"],
     "--reliability-samples goes with --reliability is"),
    (["--reliability-samples", "500"], "--reliability-samples goes with --reliability is"),
    (["--reliability", "is", "--limit", "10", "--reliability-samples", "10"],
     "importance sampling needs at least 100"),
    (["--reliability", "is", "--limit", "0"], "the limit 0 of point 1 is not positive"),
    (["--reliability", "form", "--limit", "10", "--vary", "load:MAT1=normal(1,0.08)",
      "--correlate", "1,2=0.3"], "--reliability takes independent factors"),
])
def test_command_line_refuses_bad_reliability_requests_before_the_study(tmp_path, capsys,
                                                                        extra, message):
    args = [str(MAT), "--vary", "compressibility:2=lognormal(1,0.25)", "--samples", "300",
            "--workers", "1", "--output", str(tmp_path / "mat")] + extra
    assert study_module.main(args) == 1
    assert message in capsys.readouterr().err
    assert not list(tmp_path.iterdir())


def test_a_point_no_factor_moves_has_no_design_point():
    problem = linear_pad()
    with pytest.raises(StudyError, match="no factor moves the settlement of point 1"):
        reliability(problem, [parse_variation("unit-weight:1=uniform(0.9,1.1)")], [100.0, None])


def test_run_as_a_command_a_limit_below_the_median_is_a_diagnostic(tmp_path, python_env):
    # The limit below every settlement the factor can give: FORM cannot
    # reach it, and says why, with status 1 and no file written.
    done = subprocess.run([sys.executable, "-m", "settle.study", str(MAT), "--vary",
                           "compressibility:2=lognormal(1,0.25)", "--samples", "250",
                           "--workers", "1", "--limit", "3=0.001", "--reliability", "form",
                           "--output", str(tmp_path / "mat")],
                          capture_output=True, text=True, env=python_env)
    assert done.returncode == 1 and "Traceback" not in done.stderr
    assert done.stderr.startswith("settle.study: --reliability: FORM found no design point of "
                                  "point 3 (the median factors already settle it more than "
                                  "0.001: the probability is above 0.5")
    assert not list(tmp_path.iterdir())


def test_without_openturns_the_request_is_refused(monkeypatch):
    monkeypatch.setitem(sys.modules, "openturns", None)  # import fails
    with pytest.raises(StudyError, match=r"--reliability needs OpenTURNS.*python3-openturns"):
        check_reliability_request("form", None, [10.0, None], numbers=[1, 2])
