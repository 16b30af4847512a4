"""Small probabilities of exceeding a settlement limit, below what a Monte
Carlo study of a few thousand samples can see: the first-order reliability
method (FORM) and importance sampling about its design point.

    python3 -m settle.study DECK --vary ... --limit 450 --reliability is

The factors are taken to the standard normal space one by one: factor k is
x_k = F_k^-1(Phi(u_k)), the inverse of its distribution function
(Variation.quantile) at the normal probability of u_k, so every
distribution a study knows maps exactly and the u_k are independent
standard normals. The limit state of a point is

    g(u) = limit - S(x(u)),     failure where g < 0,

S the point's studied settlement (the total, or at a time). FORM (OpenTURNS'
ot.FORM with the Abdo-Rackwitz solver, from the origin, the gradient by
centred differences of step GRADIENT_STEP in u) finds the design point u*,
the failing u nearest the origin; beta = |u*| (negative when the origin
itself fails) and P_f = Phi(-beta), exact when g is linear in u, as it is
for a lognormal factor on a settlement proportional to it. The design point
is given in factor terms, x(u*), with the importance factors alpha_k^2 =
(u*_k / beta)^2.

Importance sampling draws n points u = u* + z, z standard normal, from the
Philox generator keyed by the study's seed at a counter range of its own
(one per point), and weighs each failing one by the ratio of the densities,
w = phi(u) / phi(u - u*) = exp(-u . u* + |u*|^2 / 2):

    P_f = mean(1[g < 0] w),  its standard error sd(1[g < 0] w) / sqrt(n),

its coefficient of variation that over P_f and its 95 % interval P_f plus or
minus Z95 standard errors (cut at 0). It is unbiased whatever the design
point, and checks FORM where g is curved.

Each evaluation of g is one settlement by the module's samples (see
StudyPlan.prepared); FORM takes a few tens, importance sampling n."""

from __future__ import annotations

import math
from dataclasses import dataclass, field
from typing import List, Optional, Sequence

import numpy as np

from .stats import Z95

__all__ = ["METHODS", "IS_SAMPLES", "ReliabilityResult", "check_reliability_request",
           "reliability", "reliability_rows",
           "reliability_csv_text", "reliability_statements"]

# --reliability form: FORM alone; is: FORM and importance sampling about its
# design point.
METHODS = ("form", "is")
# The step in u of the centred differences of the limit state's gradient.
# The settlement is held in single precision: its rounding (3e-8 of it) over
# a step h moves a gradient of sigma S by 3e-8 / (2 h sigma), and the step
# itself by sigma^2 h^2 / 6; at h = 0.01 both stay near 1e-5 for factors of
# a coefficient of variation of 0.1 to 0.5, which leaves the design point's
# direction good to about 1e-5 and beta to about 1e-7.
GRADIENT_STEP = 1e-2
# The solver stops when the design point moves less than this (in u) and the
# limit state is within CONSTRAINT_SHARE of the limit of zero.
POINT_ERROR = 1e-7
CONSTRAINT_SHARE = 1e-6
MAX_ITERATIONS = 200
# A design point whose settlement is further than this share from the limit
# is not on the limit state: FORM has failed.
LIMIT_SHARE = 1e-4
# The Philox counter (64-bit words, lowest first) of point p's importance
# samples: (0, p, 2, 0), apart from the study's samples and its Sobol'
# indices' uniforms.
IS_COUNTER_WORD = 2
# Importance samples evaluated at a time.
CHUNK = 8192
# The fewest importance samples, and how many unless told.
MIN_IS_SAMPLES = 100
IS_SAMPLES = 10000


@dataclass
class ReliabilityResult:
    """A point's small probability of settling more than its limit."""

    point: int
    limit: float
    beta: float                    # the generalised reliability index
    p_form: float                  # Phi(-beta)
    design_u: List[float]          # u*, in the standard normal space
    design_factors: List[float]    # x(u*), the factors at the design point
    design_settlement: float       # S(x(u*))
    importance: List[float]        # alpha_k^2
    form_evaluations: int
    samples: int = 0               # importance samples, 0 for FORM alone
    p_is: Optional[float] = None
    p_is_se: Optional[float] = None
    p_is_cov: Optional[float] = None
    p_is_lo95: Optional[float] = None
    p_is_hi95: Optional[float] = None
    failing: int = 0               # importance samples in the failure domain
    warnings: List[str] = field(default_factory=list)


class _LimitState:
    """g(u) = limit - S(x(u)) of one point, counting its evaluations."""

    def __init__(self, plan, point: int, limit: float):
        self.plan = plan
        self.prepared = plan.prepared()
        self.point = point
        self.limit = limit
        self.evaluations = 0

    def factors(self, u: np.ndarray) -> np.ndarray:
        from scipy.special import ndtr
        from .study import StudyError
        x = np.empty_like(u)
        for k, v in enumerate(self.plan.variations):
            x[:, k] = v.quantile(ndtr(u[:, k]))
            bad = np.flatnonzero(~(np.isfinite(x[:, k]) & (x[:, k] > 0)))
            if bad.size:
                raise StudyError(f"--reliability: the factor {float(x[bad[0], k])!r} of {v} "
                                 f"(u = {float(u[bad[0], k]):.4g}) is not positive")
        return x

    def settlements(self, u: np.ndarray) -> np.ndarray:
        u = np.atleast_2d(np.asarray(u, dtype=np.float64))
        values = self.prepared.evaluate(self.factors(u), self.evaluations, self.plan.variations,
                                        self.plan.time)
        self.evaluations += len(u)
        return values[:, self.point].astype(np.float64)

    def __call__(self, u: np.ndarray) -> np.ndarray:
        return self.limit - self.settlements(u)


def _form(g: _LimitState, k: int):
    """(beta, P_f, u*, the settlement at u*) of the limit state by
    OpenTURNS' FORM; refused when it finds no point on the limit state."""
    import openturns as ot
    from .study import StudyError

    def on_sample(us):
        return (g(np.array(us)))[:, None]

    function = ot.PythonFunction(k, 1, func_sample=on_sample)
    function.setGradient(ot.CenteredFiniteDifferenceGradient(
        ot.ConstantStep(ot.Point(k, GRADIENT_STEP)), function.getEvaluation()))
    event = ot.ThresholdEvent(ot.CompositeRandomVector(function, ot.RandomVector(ot.Normal(k))),
                              ot.Less(), 0.0)
    solver = ot.AbdoRackwitz()
    solver.setMaximumIterationNumber(MAX_ITERATIONS)
    solver.setMaximumEvaluationNumber(100 * MAX_ITERATIONS)
    solver.setMaximumAbsoluteError(POINT_ERROR)
    solver.setMaximumRelativeError(POINT_ERROR)
    solver.setMaximumResidualError(CONSTRAINT_SHARE * abs(g.limit))
    solver.setMaximumConstraintError(CONSTRAINT_SHARE * abs(g.limit))
    algorithm = ot.FORM(solver, event, ot.Point(k, 0.0))
    def failed(why: str) -> StudyError:
        number = g.plan.problem.points[g.point].number
        hint = ""
        if g(np.zeros((1, k)))[0] < 0:
            hint = (f" (the median factors already settle it more than {g.limit:g}: the "
                    "probability is above 0.5, which the Monte Carlo study gives)")
        return StudyError(f"--reliability: FORM found no design point of point {number}"
                          f"{hint}: {why}")

    # OpenTURNS writes its own warnings on standard error; the study says
    # what failed in its words, so they are held back while FORM runs.
    shown = ot.Log.Flags()
    ot.Log.Show(ot.Log.NONE)
    try:
        algorithm.run()
    except (RuntimeError, TypeError) as e:
        raise failed(str(e)) from None
    finally:
        ot.Log.Show(shown)
    result = algorithm.getResult()
    u = np.array(result.getStandardSpaceDesignPoint())
    # The design point lies on the limit state; a solver stopped elsewhere
    # (a limit the factors cannot reach) has none.
    settlement = float(g.settlements(u[None])[0])
    if not abs(settlement - g.limit) <= LIMIT_SHARE * abs(g.limit):
        raise failed(f"it stopped where the settlement is {settlement:.6g}, not the limit")
    return (float(result.getGeneralisedReliabilityIndex()), float(result.getEventProbability()),
            u, settlement)


def _importance_sampling(g: _LimitState, centre: np.ndarray, samples: int, seed: int):
    """(P_f, standard error, failing samples) by importance sampling about
    `centre`."""
    counter = np.zeros(4, dtype=np.uint64)
    counter[1], counter[IS_COUNTER_WORD] = g.point, 1
    rng = np.random.Generator(np.random.Philox(key=seed, counter=counter))
    shift = 0.5 * float(centre @ centre)
    total = square = 0.0
    failing = 0
    for start in range(0, samples, CHUNK):
        n = min(CHUNK, samples - start)
        u = centre + rng.standard_normal((n, len(centre)))
        fails = g(u) < 0
        w = np.where(fails, np.exp(shift - u @ centre), 0.0)
        failing += int(fails.sum())
        total += float(w.sum())
        square += float((w * w).sum())
    p = total / samples
    var = max(square / samples - p * p, 0.0) * samples / max(samples - 1, 1)
    return p, math.sqrt(var / samples), failing


def check_reliability_request(method: Optional[str], samples: Optional[int],
                              limits: Sequence[Optional[float]],
                              points: Optional[Sequence[int]] = None, correlated=(),
                              numbers: Optional[Sequence[int]] = None) -> None:
    """Refuses --reliability without a limit of a chosen point, with
    correlated factors, with too few importance samples, and
    --reliability-samples without --reliability is."""
    from .study import StudyError
    if method is None:
        if samples is not None:
            raise StudyError("--reliability-samples goes with --reliability is")
        return
    if method not in METHODS:
        raise StudyError(f"--reliability {method!r} is not " + " or ".join(METHODS))
    if samples is not None and method != "is":
        raise StudyError("--reliability-samples goes with --reliability is: FORM draws no "
                         "samples")
    if samples is not None and samples < MIN_IS_SAMPLES:
        raise StudyError(f"--reliability-samples {samples}: importance sampling needs at "
                         f"least {MIN_IS_SAMPLES}")
    if correlated:
        raise StudyError("--reliability takes independent factors; drop --correlate")
    try:
        import openturns  # noqa: F401  (FORM runs on it)
    except ImportError:
        raise StudyError("--reliability needs OpenTURNS, which this Python does not have "
                         "(Debian's python3-openturns)") from None
    numbers = list(range(1, len(limits) + 1)) if numbers is None else list(numbers)
    chosen = [n for n, v in zip(numbers, limits) if v is not None and (not points or n in points)]
    if not chosen:
        raise StudyError("--reliability needs a --limit of a point" +
                         (" of --points" if points else ""))
    for n, v in zip(numbers, limits):
        if n in chosen and not v > 0:
            raise StudyError(f"--reliability: the limit {v:g} of point {n} is not positive; "
                             "every settlement exceeds it")


def reliability(problem, variations: Sequence, limits: Sequence[Optional[float]],
                method: str = "form", samples: int = IS_SAMPLES, seed: int = 0,
                consolidation=None, at_time: Optional[float] = None,
                points: Optional[Sequence[int]] = None) -> List[ReliabilityResult]:
    """The FORM (and with method "is", the importance sampling) probability
    of each point with a limit (`limits`, one per point, None for none;
    only the point numbers of `points` when they are given) settling more
    than its limit."""
    from .study import StudyError, StudyPlan

    numbers = [p.number for p in problem.points]
    check_reliability_request(method, samples if method == "is" else None, limits, points,
                              numbers=numbers)
    if not variations:
        raise StudyError("--reliability: nothing varies")
    plan = StudyPlan(problem, list(variations), int(seed), consolidation,
                     None if at_time is None else float(at_time))
    chosen = [p for p, n in enumerate(numbers) if limits[p] is not None
              and (not points or n in points)]
    k = len(plan.variations)
    out = []
    for p in chosen:
        limit = float(limits[p])
        g = _LimitState(plan, p, limit)
        slope = g(np.eye(k) * GRADIENT_STEP) - g(-np.eye(k) * GRADIENT_STEP)
        if not np.any(slope != 0):
            raise StudyError(f"--reliability: no factor moves the settlement of point "
                             f"{numbers[p]}, so it has no design point")
        g.evaluations = 0
        beta, p_form, u, s = _form(g, k)
        x = g.factors(u[None])[0]
        form_evaluations = g.evaluations - 1
        norm = float(u @ u)
        r = ReliabilityResult(numbers[p], limit, beta, p_form, u.tolist(), x.tolist(), s,
                              (u * u / norm).tolist() if norm > 0 else [0.0] * k,
                              form_evaluations)
        if method == "is":
            p_is, se, failing = _importance_sampling(g, u, samples, seed)
            r.samples, r.p_is, r.p_is_se, r.failing = samples, p_is, se, failing
            if failing:
                r.p_is_cov = se / p_is
                r.p_is_lo95, r.p_is_hi95 = max(0.0, p_is - Z95 * se), p_is + Z95 * se
            else:
                r.warnings.append(f"point {numbers[p]}: none of {samples} importance samples "
                                  "fails; their probability is no estimate")
        out.append(r)
    return out


def reliability_rows(results: Sequence[ReliabilityResult], variations: Sequence) -> List[dict]:
    """Per point: point, limit, beta, p_form, the importance probability and
    its standard error, coefficient of variation and 95 % interval (None for
    FORM alone), then per factor its design value and importance factor. The
    settlement at the design point, a single-precision value, is given at its
    own fewest digits."""
    from .study import float32_text

    rows = []
    for r in results:
        row = {"point": r.point, "limit": r.limit, "beta": r.beta, "p_form": r.p_form,
               "design_settlement": float(float32_text(r.design_settlement)),
               "form_evaluations": r.form_evaluations,
               "is_samples": r.samples or None, "is_failing": r.failing if r.samples else None,
               "p_is": r.p_is, "p_is_se": r.p_is_se, "p_is_cov": r.p_is_cov,
               "p_is_lo95": r.p_is_lo95, "p_is_hi95": r.p_is_hi95}
        for k, v in enumerate(variations):
            row[f"design {v}"] = r.design_factors[k]
            row[f"u {v}"] = r.design_u[k]
            row[f"importance {v}"] = r.importance[k]
        rows.append(row)
    return rows


def reliability_csv_text(results: Sequence[ReliabilityResult], variations: Sequence) -> str:
    import csv
    import io
    out = io.StringIO()
    rows = reliability_rows(results, variations)
    w = csv.writer(out, lineterminator="\n")
    keys = list(rows[0]) if rows else ["point"]
    w.writerow(keys)
    for row in rows:
        w.writerow(["" if row[key] is None else row[key] if isinstance(row[key], int)
                    else repr(row[key]) for key in keys])
    return out.getvalue()


def reliability_summary(results: Sequence[ReliabilityResult], variations: Sequence,
                        method: str) -> dict:
    return {"method": method, "form": "OpenTURNS FORM, Abdo-Rackwitz",
            "mapping": "x_k = F_k^-1(Phi(u_k))",
            "points": reliability_rows(results, variations)}


def reliability_statements(results: Sequence[ReliabilityResult], variations: Sequence,
                           unit: str, when: str = "") -> List[str]:
    """The console lines: per point, FORM's beta, probability and design
    point, then the importance sampling probability; `when` is the study's
    " at T UNIT" of a settlement at a time."""
    lines = []
    for r in results:
        design = ", ".join(f"{v} = {x:.4g}" for v, x in zip(variations, r.design_factors))
        head = f"point {r.point} exceeds {r.limit:g} {unit}{when}"
        lines.append(f"{head}: FORM beta {r.beta:.4f}, probability {r.p_form:.4g} "
                     f"({r.form_evaluations} evaluations); design point {design}")
        if r.samples and r.p_is_cov is not None:
            lines.append(f"{head}: importance sampling probability {r.p_is:.4g}, "
                         "coefficient of variation "
                         f"{r.p_is_cov:.3g}, 95 % interval {r.p_is_lo95:.4g} to "
                         f"{r.p_is_hi95:.4g} ({r.failing} of {r.samples} samples fail)")
    return lines
