"""Sobol' sensitivity indices of a study: how much of the variance of each
point's settlement each uncertain factor accounts for, alone (the
first-order index S_i) and with all its interactions with the others (the
total index ST_i).

    python3 -m settle.study DECK --vary ... --sobol-indices 4096

The indices are estimated by Saltelli's scheme: two independent matrices A
and B of N base samples of the k factors' uniforms, and for each factor i
the matrix AB_i, A with its column i taken from B. The model runs on A, on B
and on every AB_i, N (k + 2) settlements of every point in all; with V the
variance of the 2N values of A and B,

    S_i  = mean(f(B) (f(AB_i) - f(A))) / V          (Saltelli et al. 2010)
    ST_i = mean((f(A) - f(AB_i))^2) / (2 V)         (Jansen 1999)

f(B) is taken less the mean of the 2N values, which leaves the estimator's
expectation as it is (the mean of f(AB_i) - f(A) is zero) and cuts its
variance where the settlement is far from zero. Each index is a ratio of
two means over the N rows; its 95 % interval is the ratio plus or minus
Z95 times its asymptotic standard error by the delta method,
sqrt(var(x - R d) / N) / mean(d), with x the row's term of the numerator and
d its share of V.

The uniforms are drawn by the Philox counter-based generator keyed by the
study's seed, at a counter range of their own (apart from the study's
samples), and mapped to each factor's distribution by the inverse of its
distribution function (Variation.quantile), as the Latin hypercube and the
Sobol' points of a study are. So the indices depend on the seed and N
alone."""

from __future__ import annotations

import math
from dataclasses import dataclass
from typing import Callable, List, Optional, Sequence, Tuple

import numpy as np

from .stats import Z95

__all__ = ["SobolIndices", "check_sobol_request", "saltelli_estimates", "sobol_uniforms",
           "sobol_indices", "sobol_rows", "sobol_csv_text", "sobol_summary", "sobol_statements",
           "sobol_warnings", "MAX_SOBOL_BASE"]

# The Philox counter (64-bit words, lowest first) where the uniforms of A
# and B begin: word 2 is 1, which neither the study's sample blocks (word 0)
# nor its per-factor generators (words 1 and 3) ever reach.
SOBOL_COUNTER = (0, 0, 1, 0)
# The base samples of a chunk of the design evaluated at a time.
CHUNK = 8192
# More base samples than this hold more than a few gigabytes of settlements.
MAX_SOBOL_BASE = 10 ** 7


@dataclass
class SobolIndices:
    """The first-order and total indices [point, factor] with their standard
    errors and 95 % intervals, and each point's variance V; NaN for a point
    whose settlement does not vary. `evaluations` is N (k + 2)."""

    base: int  # N
    seed: int
    variations: list
    point_numbers: List[int]
    first: np.ndarray
    first_se: np.ndarray
    total: np.ndarray
    total_se: np.ndarray
    variance: np.ndarray
    mean: np.ndarray

    @property
    def evaluations(self) -> int:
        return self.base * (len(self.variations) + 2)

    def interval(self, which: str) -> Tuple[np.ndarray, np.ndarray]:
        """The 95 % interval (low, high) of "first" or "total"."""
        value, se = getattr(self, which), getattr(self, which + "_se")
        return value - Z95 * se, value + Z95 * se


def _ratio(x: np.ndarray, d: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
    """The ratio mean(x) / mean(d) over the rows (axis -2) and its delta-method
    standard error (NaN where mean(d) is zero)."""
    n = x.shape[-2]
    dm = d.mean(axis=-2)
    with np.errstate(invalid="ignore", divide="ignore"):
        r = x.mean(axis=-2) / dm
        spread = (x - r[..., None, :] * d).var(axis=-2, ddof=1) if n > 1 else np.zeros_like(r)
        se = np.sqrt(spread / n) / np.abs(dm)
    return r, se


def saltelli_estimates(fa: np.ndarray, fb: np.ndarray, fab: np.ndarray):
    """The indices of the model's values on A and B [row, output] and on each
    AB_i [factor, row, output]: (first, first_se, total, total_se) [output,
    factor], then the variance and mean [output] of the 2N values of A and B."""
    fa, fb, fab = (np.asarray(v, dtype=np.float64) for v in (fa, fb, fab))
    both = np.concatenate((fa, fb))
    mean = both.mean(axis=0)
    a, b, ab = fa - mean, fb - mean, fab - mean
    # Each row's share of V: the mean of its two squared deviations.
    d = 0.5 * (a * a + b * b)
    first, first_se = _ratio(b[None] * (ab - a[None]), np.broadcast_to(d, ab.shape))
    total, total_se = _ratio(0.5 * (a[None] - ab) ** 2, np.broadcast_to(d, ab.shape))
    variance = d.mean(axis=0)
    # A point that does not vary has no indices.
    flat = ~(variance > 0)
    for v in (first, first_se, total, total_se):
        v[:, flat] = np.nan
    return first.T, first_se.T, total.T, total_se.T, variance, mean


def check_sobol_request(base: Optional[int], correlated=()) -> None:
    """Refuses --sobol-indices N outside 2 to MAX_SOBOL_BASE, or with
    correlated factors, whose variance does not split by factor."""
    from .study import StudyError
    if base is None:
        return
    if not 2 <= base <= MAX_SOBOL_BASE:
        raise StudyError(f"--sobol-indices {base}: the base samples N are 2 to "
                         f"{MAX_SOBOL_BASE}")
    if correlated:
        raise StudyError("--sobol-indices takes independent factors: the variance of "
                         "correlated ones does not split into a share of each; drop --correlate")


def sobol_uniforms(seed: int, base: int, factors: int) -> Tuple[np.ndarray, np.ndarray]:
    """The uniforms of A and B [row, factor], in (0, 1), drawn from the seed."""
    rng = np.random.Generator(np.random.Philox(
        key=seed, counter=np.array(SOBOL_COUNTER, dtype=np.uint64)))
    u = rng.random((base, 2 * factors))
    # A uniform of exactly 0 would be a factor at the bottom of its range.
    u[u == 0.0] = 2.0 ** -54
    return u[:, :factors], u[:, factors:]


def estimate(model: Callable[[np.ndarray], np.ndarray], factors: int, base: int, seed: int):
    """Saltelli's scheme on `model`, which maps uniforms [row, factor] to values
    [row, output]: the arrays of saltelli_estimates. The design is run a
    chunk of base rows at a time."""
    ua, ub = sobol_uniforms(seed, base, factors)
    fa = fb = fab = None
    for start in range(0, base, CHUNK):
        stop = min(base, start + CHUNK)
        a, b = ua[start:stop], ub[start:stop]
        rows = [a, b]
        for i in range(factors):
            ab = a.copy()
            ab[:, i] = b[:, i]
            rows.append(ab)
        values = np.asarray(model(np.concatenate(rows)))
        values = values.reshape(factors + 2, stop - start, -1)
        if fa is None:
            outputs = values.shape[2]
            fa, fb = np.empty((base, outputs)), np.empty((base, outputs))
            fab = np.empty((factors, base, outputs))
        fa[start:stop], fb[start:stop] = values[0], values[1]
        fab[:, start:stop] = values[2:]
    return saltelli_estimates(fa, fb, fab)


def sobol_indices(problem, variations: Sequence, base: int, seed: int = 0, consolidation=None,
                  at_time: Optional[float] = None) -> SobolIndices:
    """The Sobol' indices of every point's studied settlement (the total, or
    with consolidation data its settlement at `at_time`) for the factors of
    `variations`, from N = `base` base samples: N (k + 2) settlements, each
    by the module's samples where they can (see StudyPlan.prepared)."""
    from .study import StudyError, StudyPlan

    check_sobol_request(base)
    if not variations:
        raise StudyError("--sobol-indices: nothing varies")
    plan = StudyPlan(problem, list(variations), int(seed), consolidation,
                     None if at_time is None else float(at_time))
    prepared = plan.prepared()
    k = len(plan.variations)
    done = [0]

    def model(u: np.ndarray) -> np.ndarray:
        x = np.empty_like(u)
        for j, v in enumerate(plan.variations):
            x[:, j] = v.quantile(u[:, j])
            bad = np.flatnonzero(~(np.isfinite(x[:, j]) & (x[:, j] > 0)))
            if bad.size:
                raise StudyError(f"--sobol-indices: the factor {float(x[bad[0], j])!r} of "
                                 f"{v} is not positive")
        values = prepared.evaluate(x, done[0], plan.variations, plan.time)
        done[0] += len(x)
        return values

    first, first_se, total, total_se, variance, mean = estimate(model, k, base, seed)
    return SobolIndices(base, int(seed), list(plan.variations),
                        [p.number for p in problem.points], first, first_se, total, total_se,
                        variance, mean)


def _number(x) -> Optional[float]:
    x = float(x)
    return x if math.isfinite(x) else None


def sobol_rows(s: SobolIndices) -> List[dict]:
    """Per point and factor: point, factor (its --vary form), first, its
    standard error and 95 % interval, total and the same; None for a point
    whose settlement does not vary."""
    first_lo, first_hi = s.interval("first")
    total_lo, total_hi = s.interval("total")
    rows = []
    for p, number in enumerate(s.point_numbers):
        for k, v in enumerate(s.variations):
            rows.append({"point": number, "factor": str(v),
                         "first": _number(s.first[p, k]), "first_se": _number(s.first_se[p, k]),
                         "first_lo95": _number(first_lo[p, k]),
                         "first_hi95": _number(first_hi[p, k]),
                         "total": _number(s.total[p, k]), "total_se": _number(s.total_se[p, k]),
                         "total_lo95": _number(total_lo[p, k]),
                         "total_hi95": _number(total_hi[p, k])})
    return rows


def sobol_csv_text(s: SobolIndices) -> str:
    import csv
    import io
    out = io.StringIO()
    rows = sobol_rows(s)
    keys = ["point", "factor", "first", "first_se", "first_lo95", "first_hi95", "total",
            "total_se", "total_lo95", "total_hi95"]
    w = csv.writer(out, lineterminator="\n")
    w.writerow(keys)
    for row in rows:
        w.writerow([row["point"], row["factor"]] + ["" if row[key] is None else repr(row[key])
                                                    for key in keys[2:]])
    return out.getvalue()


def sobol_summary(s: SobolIndices) -> dict:
    """The JSON section of the indices."""
    return {"base_samples": s.base, "evaluations": s.evaluations, "seed": s.seed,
            "first_order": "Saltelli 2010", "total": "Jansen 1999",
            "interval": "asymptotic (delta method), 95 %",
            "variance": {str(n): _number(v) for n, v in zip(s.point_numbers, s.variance)},
            "indices": sobol_rows(s)}


# A 95 % interval wider than this either side of an index warns that N is
# too small for the indices to rank the factors.
ROUGH_HALF_WIDTH = 0.1


def sobol_warnings(s: SobolIndices) -> List[str]:
    """A warning when the widest 95 % interval of an index reaches more than
    ROUGH_HALF_WIDTH either side, naming its point and the N that would
    halve that."""
    widest, where = 0.0, None
    for p, number in enumerate(s.point_numbers):
        if s.variance[p] > 0:
            half = Z95 * float(np.nanmax(np.concatenate((s.first_se[p], s.total_se[p]))))
            if half > widest:
                widest, where = half, number
    if widest <= ROUGH_HALF_WIDTH:
        return []
    return [f"the 95 % intervals of the Sobol' indices reach +-{widest:.2f} (point {where}) "
            f"with --sobol-indices {s.base}; about {_base_for(s.base, widest)} base samples "
            "would make them +-0.05"]


def _base_for(base: int, half: float) -> int:
    """The base samples that would bring a half-width to 0.05 (it falls as
    1/sqrt(N)), rounded up to two significant digits."""
    n = base * (half / 0.05) ** 2
    step = 10 ** max(0, int(math.log10(n)) - 1)
    return int(math.ceil(n / step) * step)


def sobol_statements(s: SobolIndices, points: Optional[Sequence[int]] = None) -> List[str]:
    """The console lines: per chosen point and factor, the two indices with
    their 95 % intervals."""
    first_lo, first_hi = s.interval("first")
    total_lo, total_hi = s.interval("total")
    lines = []
    for p, number in enumerate(s.point_numbers):
        if points and number not in points:
            continue
        if not s.variance[p] > 0:
            lines.append(f"point {number}: its settlement does not vary, no Sobol' indices")
            continue
        for k, v in enumerate(s.variations):
            lines.append(f"point {number} {v}: Sobol' first-order {s.first[p, k]:.4f} "
                         f"({first_lo[p, k]:.4f} to {first_hi[p, k]:.4f}), total "
                         f"{s.total[p, k]:.4f} ({total_lo[p, k]:.4f} to {total_hi[p, k]:.4f})")
    return lines
