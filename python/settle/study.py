"""Monte Carlo study of one deck: how probable it is that a settlement point
settles more than a limit when soil parameters and loads are uncertain.

    python3 -m settle.study examples/tank-on-soft-clay.dat \\
        --vary "compressibility:2=lognormal(1,0.2)" --vary "load:T101=normal(1,0.05)" \\
        --samples 10000 --seed 1 --limit 450 --points 1,3

Each --vary names a scale factor and its distribution:

  compressibility:N   the strains of compressibility N's curve, or its slope
  unit-weight:N       the unit weight of soil layer N (unit-weight:all, every layer)
  load:ID             the load of the loaded area with that ID, or load:N the
                      load of area N counting the spread areas after the
                      loaded areas (load:all, every area)
  cv:N                the coefficient of consolidation c_v of soil layer N,
                      a clay of the consolidation file (cv:all, every clay)
  ch:N                the c_h of the consolidation file's drain set N
                      (ch:all, every drain set)

  normal(MEAN,SD)  lognormal(MEAN,SD)  uniform(LOW,HIGH)

(lognormal takes the mean and standard deviation of the factor itself). The
factors are independent unless --correlate A,B=RHO gives two of them (by
number, 1 up, or TARGET:WHICH) a rank correlation: a Gaussian copula mixes
their standard normals by the Cholesky factor of the matrix of
2 sin(pi RHO / 6) before each factor's quantile (see StudyPlan.factors). A
factor that is not positive stops the study. The
stored value of a sample is the deck's value times its factors, rounded to
single precision (c_v and c_h are held in double); two factors on one
value multiply.

With --time T and --consolidation FILE (both or neither), the studied value
is the settlement of each point at time T (in the file's time unit, DAYS or
YEARS), primary and secondary together, as settle.consolidation computes it
for the deck under the consolidation file; cv and ch vary only then.

Sample i draws from its own stream: the Philox counter-based generator keyed
by the seed, at counter blocks i*B to (i+1)*B - 1, two uniforms per factor
(Box-Muller for the normal ones). So the results depend on the seed and the
sample count alone, never on the number of workers or the batches.

With --sampling lhs the factors are a Latin hypercube over the whole study
(each factor's N values one in each of its N equal-probability strata), with
--sampling sobol a scrambled Sobol' sequence (N a power of two), both from
scipy.stats.qmc seeded by the seed and mapped to each factor's distribution
by the inverse of its distribution function. The Latin hypercube of the N
samples is made whole, once per worker; the Sobol' points of a batch are
read from the sequence at the batch's first sample. Either way the factors
of sample i are the same whatever the batches and workers.

With --target-error E the study samples until the 95 % interval of every
probability of exceeding a limit is within E of the probability (half its
width over it), checked after 1, 2, 4, ... fold blocks (sobol: 256, 512,
... samples) and at --samples, the most; the results are those of a study
of the samples it stopped at (see run_study). Not with lhs.

The samples run on local worker processes (--workers, all cores by default,
never more than there are batches) or, with --scheduler tcp://HOST:PORT, on
a Dask distributed cluster, in tasks of whole blocks of FOLD_BLOCK samples
sized to a fraction of a second of work as the first tasks are timed; the
tasks are made as they are taken, no more than a few per worker are ever
held, and the statistics are folded block by block in sample order as they
come (see settle.stats for the percentiles of large studies).

Writes PREFIX.csv and PREFIX.json (per settlement point: mean, standard
deviation, 5th, 50th and 95th percentiles, probability of exceeding the
limit, each with its standard error and 95 % interval; per point pair, the
same of the differential settlement and the distortion), PREFIX.svg, a
histogram of the total settlement of the chosen points, and the figures
PREFIX-exceedance.svg, PREFIX-tornado.svg and PREFIX-convergence.svg (see
settle.figures). An output name that leads to the deck, to the consolidation file or
to another output's file (by name, symbolic or hard link) is refused before
the study runs; each
file is replaced whole by renaming, so a write that fails leaves the file
that was there. More than 10**9 samples run only with --force.

With --sobol-indices N the study also estimates each factor's Sobol'
first-order and total index of every point's settlement from N base samples
(settle.sensitivity), to PREFIX-sobol.csv, PREFIX.json and the tornado chart;
with --reliability form or is, the small probability of each point with a
limit exceeding it, by FORM and importance sampling about its design point
(settle.reliability, with OpenTURNS), to PREFIX-reliability.csv and
PREFIX.json.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import contextlib
import csv
import gc
import io
import itertools
import json
import math
import multiprocessing
import os
import re
import stat
import statistics
import sys
import threading
import time
import warnings
from dataclasses import dataclass, field
from typing import Dict, Iterator, List, Optional, Sequence, Tuple, Union

import numpy as np

import _settle
import settle

from .files import _temporary_beside, checked_name, write_files
from .figures import FIGURES, figure_texts, histogram_figure, tornado_figure
from .reliability import IS_SAMPLES, METHODS as RELIABILITY_METHODS
from .reliability import (check_reliability_request, reliability, reliability_csv_text,
                          reliability_statements, reliability_summary)
from .sensitivity import (check_sobol_request, sobol_csv_text, sobol_indices, sobol_statements,
                          sobol_summary, sobol_warnings)
from .stats import PERCENTILES, Z95, StudyStatistics, wilson_interval
from .trace import StudyTrace

__all__ = ["Variation", "StudyError", "StudyPlan", "StudyResult", "parse_variation",
           "run_study", "check_sampling", "main"]

# The statistics' folding unit: the mean and standard deviation of a study
# merge block by block of this many samples, in sample order, so that its
# digits depend on the sample count and the seed alone, never on how the
# samples are shared out among workers.
FOLD_BLOCK = 250
# A task is a run of whole blocks sized to about this many seconds of one
# worker's time, at the rate the tasks done so far were measured at ...
TASK_SECONDS = 0.25
# ... and no more than leaves this many tasks per worker, where there are
# blocks enough; the first tasks, before any is timed, are one block each.
TASKS_PER_WORKER = 10
# The tasks held per worker at a time: the one it runs and the next ones.
TASKS_IN_FLIGHT = 3
# More samples than this run for hours even on many cores: the command line
# asks for --force first.
MAX_SAMPLES = 10 ** 9
# How the factors of the samples are drawn: mc from a stream per sample, lhs
# a Latin hypercube of the whole study, sobol a scrambled Sobol' sequence.
SAMPLINGS = ("mc", "lhs", "sobol")
# A Latin hypercube is made whole in every worker, 8 bytes a factor a sample:
# no more samples than this.
MAX_LHS_SAMPLES = 10 ** 6
# SciPy's Sobol' points hold 30 bits: no more than 2**30 of them.
MAX_SOBOL_SAMPLES = 2 ** 30


class StudyError(Exception):
    """A study that cannot be run: a bad --vary, a factor that is not
    positive, or a sample the program cannot compute."""


# The number of parameters of each distribution; truncnormal takes its
# bounds or not.
_DISTRIBUTIONS = {"normal": (2,), "lognormal": (2,), "uniform": (2,), "truncnormal": (2, 4),
                  "triangular": (3,), "beta": (4,), "lognormal-cov": (2,)}
# Drawn with NumPy's Generator methods from a stream of their own per sample
# and factor; the others from the two uniforms of the factor's block.
_GENERATED = {"truncnormal", "triangular", "beta", "lognormal-cov"}
# The highest probability of a zero or negative factor a normal may have.
MAX_NORMAL_NONPOSITIVE = 1e-6
# The least share of the normal a truncnormal's bounds may hold.
MIN_TRUNCATED_MASS = 1e-3
_TARGETS = ("compressibility", "unit-weight", "load", "cv", "ch")
# The targets of the consolidation file, which a study at a time varies.
_TIME_TARGETS = ("cv", "ch")
_SPEC = re.compile(r"^\s*([a-z-]+)\s*(?::\s*(.*?))?\s*=\s*([a-z-]+)\s*\(([^()]*)\)\s*$")
_NORMAL = statistics.NormalDist()


@dataclass(frozen=True)
class Variation:
    """One uncertain scale factor: what it scales (target, which) and its
    distribution with its parameters (a, b and, for the distributions of
    three or four, `more`).

      normal(MEAN,SD)               refused when P(factor <= 0) > 1e-6
      lognormal(MEAN,SD)            the mean and SD of the factor itself
      uniform(LOW,HIGH)
      truncnormal(MEAN,SD)          the normal cut to factors above 0
      truncnormal(MEAN,SD,LO,HI)    cut to LO..HI (0 <= LO < HI)
      triangular(LO,MODE,HI)        0 <= LO <= MODE <= HI, LO < HI
      beta(ALPHA,BETA,LO,HI)        a beta(ALPHA, BETA) factor spread over LO..HI
      lognormal-cov(MEAN,COV)       the mean and coefficient of variation
    """

    target: str        # "compressibility", "unit-weight", "load", "cv" or "ch"
    which: str         # a number, an area ID or "all"
    distribution: str  # a key of _DISTRIBUTIONS
    a: float
    b: float
    more: Tuple[float, ...] = ()

    @property
    def parameters(self) -> Tuple[float, ...]:
        return (self.a, self.b) + tuple(self.more)

    def __str__(self) -> str:
        shown = ",".join(f"{x:g}" for x in self.parameters)
        return f"{self.target}:{self.which}={self.distribution}({shown})"

    def factor(self, u1: float, u2: float) -> float:
        """The factor of two uniforms in [0, 1) (normal, lognormal, uniform)."""
        if self.distribution == "uniform":
            return self.a + (self.b - self.a) * u1
        z = math.sqrt(-2.0 * math.log(1.0 - u1)) * math.cos(2.0 * math.pi * u2)
        if self.distribution == "normal":
            return self.a + self.b * z
        sigma2 = math.log1p((self.b / self.a) ** 2)
        return math.exp(math.log(self.a) - 0.5 * sigma2 + math.sqrt(sigma2) * z)

    def draw(self, rng: np.random.Generator) -> float:
        """The factor drawn from a Generator (truncnormal, triangular, beta,
        lognormal-cov)."""
        d, p = self.distribution, self.parameters
        if d == "triangular":
            return float(rng.triangular(p[0], p[1], p[2])) if p[0] < p[2] else p[0]
        if d == "beta":
            return p[2] + (p[3] - p[2]) * float(rng.beta(p[0], p[1]))
        if d == "lognormal-cov":
            sigma2 = math.log1p(p[1] * p[1])
            return float(rng.lognormal(math.log(p[0]) - 0.5 * sigma2, math.sqrt(sigma2)))
        # truncnormal: the inverse of the normal's distribution function at
        # a uniform share of the mass between the bounds.
        mean, sd, low, high = _truncnormal_parameters(p)
        if sd == 0:
            return mean
        lo, hi = _truncnormal_shares(mean, sd, low, high)
        share = min(max(lo + (hi - lo) * float(rng.random()), 1e-300), 1.0 - 2.0 ** -53)
        return min(max(mean + sd * _NORMAL.inv_cdf(share), low), high)

    def quantile(self, u: np.ndarray) -> np.ndarray:
        """The factors at probabilities u in (0, 1), the inverse of the
        distribution function (of scipy.stats), for the Latin hypercube and
        the Sobol' points."""
        from scipy import stats
        d, p = self.distribution, self.parameters
        u = np.clip(u, 2.0 ** -53, 1.0 - 2.0 ** -53)
        if d in ("normal", "lognormal", "truncnormal", "lognormal-cov") and p[1] == 0 or (
                d == "uniform" and p[0] == p[1]):
            return np.full(u.shape, p[0])
        if d == "uniform":
            return stats.uniform.ppf(u, p[0], p[1] - p[0])
        if d == "normal":
            return stats.norm.ppf(u, p[0], p[1])
        if d in ("lognormal", "lognormal-cov"):
            cov = p[1] / p[0] if d == "lognormal" else p[1]
            sigma2 = math.log1p(cov * cov)
            return stats.lognorm.ppf(u, math.sqrt(sigma2),
                                     scale=math.exp(math.log(p[0]) - 0.5 * sigma2))
        if d == "truncnormal":
            mean, sd, low, high = _truncnormal_parameters(p)
            f = stats.truncnorm.ppf(u, (low - mean) / sd, (high - mean) / sd, mean, sd)
            return np.clip(f, low, high)
        if d == "triangular":
            return stats.triang.ppf(u, (p[1] - p[0]) / (p[2] - p[0]), p[0], p[2] - p[0])
        return stats.beta.ppf(u, p[0], p[1], p[2], p[3] - p[2])

    def check(self) -> None:
        """Refuses parameters the distribution cannot take or that would
        give a factor that is not positive."""
        d, p = self.distribution, self.parameters
        if d not in _DISTRIBUTIONS:
            raise StudyError(f"{d!r} is not " + ", ".join(sorted(_DISTRIBUTIONS)))
        if len(p) not in _DISTRIBUTIONS[d]:
            counts = " or ".join(str(n) for n in _DISTRIBUTIONS[d])
            raise StudyError(f"{d} takes {counts} parameters, not {len(p)}")
        if not all(math.isfinite(x) for x in p[:2]) or not all(
                math.isfinite(x) or (d == "truncnormal" and i == 3 and x == math.inf)
                for i, x in enumerate(p) if i >= 2):
            raise StudyError("the parameters are not finite")
        if d in ("normal", "lognormal", "truncnormal") and p[1] < 0:
            raise StudyError("a negative standard deviation")
        if d in ("lognormal", "lognormal-cov") and p[0] <= 0:
            raise StudyError(f"a {d} factor needs a positive mean")
        if d == "lognormal-cov" and p[1] < 0:
            raise StudyError("a negative coefficient of variation")
        if d == "uniform" and p[1] < p[0]:
            raise StudyError("the upper bound is below the lower")
        if d == "normal":
            mean, sd = p
            chance = (1.0 if mean <= 0 else 0.0) if sd == 0 else _NORMAL.cdf(-mean / sd)
            if chance > MAX_NORMAL_NONPOSITIVE:
                raise StudyError(
                    f"a normal factor is zero or negative with probability {chance:.3g} (more "
                    f"than {MAX_NORMAL_NONPOSITIVE:g}); use truncnormal({mean:g},{sd:g}), "
                    f"cut to positive factors, or lognormal({max(mean, 0):g},{sd:g}) instead")
        if d == "truncnormal":
            mean, sd, low, high = _truncnormal_parameters(p)
            if low < 0 or not high > low:
                raise StudyError("truncnormal needs bounds 0 <= LO < HI")
            if sd == 0 and not low <= mean <= high:
                raise StudyError("the mean of a truncnormal with no spread is outside its bounds")
            if sd > 0:
                lo, hi = _truncnormal_shares(mean, sd, low, high)
                if hi - lo < MIN_TRUNCATED_MASS:
                    raise StudyError(f"the bounds hold {hi - lo:.3g} of the normal, less than "
                                     f"{MIN_TRUNCATED_MASS:g}")
        if d == "triangular" and not (0 <= p[0] <= p[1] <= p[2] and p[0] < p[2]):
            raise StudyError("triangular needs 0 <= LO <= MODE <= HI and LO < HI")
        if d == "beta":
            if not (p[0] > 0 and p[1] > 0):
                raise StudyError("beta needs ALPHA > 0 and BETA > 0")
            if not 0 <= p[2] < p[3]:
                raise StudyError("beta needs bounds 0 <= LO < HI")


def check_sampling(sampling: str, samples: int) -> None:
    """Refuses a sampling the study does not know, or a sample count it
    cannot take: a Latin hypercube of more than MAX_LHS_SAMPLES, a Sobol'
    sequence of a count that is not a power of two (which would lose its
    balance) or above MAX_SOBOL_SAMPLES."""
    if sampling not in SAMPLINGS:
        raise StudyError(f"--sampling {sampling!r} is not " + ", ".join(SAMPLINGS))
    if sampling == "lhs" and samples > MAX_LHS_SAMPLES:
        raise StudyError(f"--sampling lhs: --samples {samples} is more than {MAX_LHS_SAMPLES}, "
                         "the most a Latin hypercube made whole in every worker may hold")
    if sampling == "sobol":
        if samples < 1 or samples & (samples - 1):
            lower = 1 << (max(samples, 1).bit_length() - 1)
            raise StudyError(f"--sampling sobol: --samples {samples} is not a power of two, "
                             "which a Sobol' sequence needs for its balance; give "
                             f"--samples {lower} or {2 * lower}")
        if samples > MAX_SOBOL_SAMPLES:
            raise StudyError(f"--sampling sobol: --samples {samples} is more than 2**30, the "
                             "most Sobol' points of 30 bits")


def normal_correlation(rank: Union[float, np.ndarray]) -> Union[float, np.ndarray]:
    """The correlation of two standard normals whose rank (Spearman)
    correlation is `rank`: 2 sin(pi rank / 6), the Gaussian copula's rule."""
    return 2.0 * np.sin(np.pi * np.asarray(rank, dtype=np.float64) / 6.0)


def _factor_number(variations: Sequence[Variation], key, text: str) -> int:
    """The index (0 up) of the factor a --correlate item names: its number,
    1 up in the order of the --vary options, or its TARGET:WHICH when one
    --vary alone has it."""
    if isinstance(key, (int, np.integer)) or (isinstance(key, str) and key.strip().isdigit()):
        n = int(key)
        if not 1 <= n <= len(variations):
            raise StudyError(f"--correlate {text}: there is no factor {n} (1 to "
                             f"{len(variations)}, in the order of the --vary options)")
        return n - 1
    name = str(key).strip()
    found = [k for k, v in enumerate(variations) if f"{v.target}:{v.which}" == name]
    if len(found) > 1:
        raise StudyError(f"--correlate {text}: {found[0] + 1} and {found[1] + 1} both vary "
                         f"{name}; name the factor by its number")
    if not found:
        raise StudyError(f"--correlate {text}: no --vary varies {name!r} (give TARGET:WHICH "
                         "as in its --vary, or the factor's number)")
    return found[0]


def correlation_matrix(variations: Sequence[Variation], correlation) -> Optional[np.ndarray]:
    """The rank (Spearman) correlation matrix of the factors, None when they
    are independent. `correlation` is None, a mapping {(A, B): RHO} with A and
    B factor numbers (1 up, in the order of the variations) or their
    TARGET:WHICH, or a square matrix. Refused: a correlation outside -1 to
    1, a factor paired with itself or a pair given twice, a matrix that is
    not symmetric or has a diagonal other than 1, and one that is not
    positive definite (nor the normals' matrix 2 sin(pi rho / 6) it gives)."""
    if correlation is None or (isinstance(correlation, dict) and not correlation):
        return None
    d = len(variations)
    if isinstance(correlation, dict):
        matrix = np.eye(d)
        given = {}
        for (a, b), rho in correlation.items():
            text = f"{a},{b}={rho}"
            i, j = _factor_number(variations, a, text), _factor_number(variations, b, text)
            if i == j:
                raise StudyError(f"--correlate {text}: a factor is correlated with itself")
            if not (math.isfinite(float(rho)) and -1.0 <= float(rho) <= 1.0):
                raise StudyError(f"--correlate {text}: a rank correlation is -1 to 1")
            pair = (min(i, j), max(i, j))
            if pair in given:
                raise StudyError(f"--correlate {text}: factors {i + 1} and {j + 1} are "
                                 f"correlated already ({given[pair]})")
            given[pair] = text
            matrix[i, j] = matrix[j, i] = float(rho)
        shown = "the rank correlations given"
    else:
        matrix = np.array(correlation, dtype=np.float64)
        if matrix.shape != (d, d):
            raise StudyError(f"the correlation matrix is {'x'.join(map(str, matrix.shape))}, "
                             f"not {d}x{d} for the {d} factors")
        if not np.isfinite(matrix).all():
            raise StudyError("the correlation matrix is not finite")
        for i, j in itertools.product(range(d), range(d)):
            if i == j and matrix[i, j] != 1.0:
                raise StudyError(f"the correlation matrix has {matrix[i, j]:g}, not 1, on its "
                                 f"diagonal (factor {i + 1})")
            if i < j and matrix[i, j] != matrix[j, i]:
                raise StudyError(f"the correlation matrix is not symmetric: {matrix[i, j]:g} of "
                                 f"factors {i + 1},{j + 1} but {matrix[j, i]:g} of {j + 1},{i + 1}")
            if not -1.0 <= matrix[i, j] <= 1.0:
                raise StudyError(f"the correlation {matrix[i, j]:g} of factors {i + 1},{j + 1} "
                                 "is outside -1 to 1")
        shown = "the correlation matrix"
    if not (matrix != np.eye(d)).any():
        return None
    least = float(np.linalg.eigvalsh(matrix).min())
    if not least > 1e-12:
        raise StudyError(f"{shown} cannot hold together: their matrix is not positive definite "
                         f"(its least eigenvalue is {least:.3g})")
    try:
        np.linalg.cholesky(_normal_matrix(matrix))
    except np.linalg.LinAlgError:
        raise StudyError(f"{shown} give normals' correlations 2 sin(pi rho / 6) whose matrix "
                         "is not positive definite") from None
    return matrix


def _normal_matrix(rank: np.ndarray) -> np.ndarray:
    normal = normal_correlation(rank)
    np.fill_diagonal(normal, 1.0)
    return normal


def _copula(rank: Optional[np.ndarray]) -> Optional[Tuple[np.ndarray, np.ndarray]]:
    """(the factors correlated with another, the lower Cholesky factor of
    their normals' correlation matrix), None without a correlation."""
    if rank is None:
        return None
    coupled = np.flatnonzero((rank != np.eye(len(rank))).any(axis=1))
    return coupled, np.linalg.cholesky(_normal_matrix(rank[np.ix_(coupled, coupled)]))


def _truncnormal_parameters(p: Sequence[float]) -> Tuple[float, float, float, float]:
    """(mean, sd, low, high) of a truncnormal: without bounds, 0 to infinity."""
    return (p[0], p[1], 0.0, math.inf) if len(p) == 2 else tuple(p)


def _truncnormal_shares(mean: float, sd: float, low: float, high: float) -> Tuple[float, float]:
    """The normal's distribution function at the bounds of a truncnormal."""
    return (_NORMAL.cdf((low - mean) / sd),
            1.0 if high == math.inf else _NORMAL.cdf((high - mean) / sd))


def parse_variation(text: str) -> Variation:
    """A Variation from its command-line form, e.g. "load:MAT1=normal(1,0.1)"."""
    m = _SPEC.match(text)
    if not m:
        raise StudyError(f"--vary {text!r}: expected TARGET:WHICH=DISTRIBUTION(A,B)")
    target, which, dist, inside = m.groups()
    if target not in _TARGETS:
        raise StudyError(f"--vary {text!r}: {target!r} is not compressibility, unit-weight or "
                         "load, nor cv or ch")
    if dist not in _DISTRIBUTIONS:
        raise StudyError(f"--vary {text!r}: {dist!r} is not normal, lognormal or uniform, nor "
                         "truncnormal, triangular, beta or lognormal-cov")
    try:
        values = [float(x) for x in inside.split(",")]
    except ValueError:
        raise StudyError(f"--vary {text!r}: the parameters are not numbers") from None
    if len(values) < 2:
        raise StudyError(f"--vary {text!r}: expected TARGET:WHICH=DISTRIBUTION(A,B)")
    which = (which or "all").strip()
    v = Variation(target, which, dist, values[0], values[1], tuple(values[2:]))
    try:
        v.check()
    except StudyError as e:
        raise StudyError(f"--vary {text!r}: {e}") from None
    return v


def _resolve(problem: settle.Problem, v: Variation,
             data: Optional[settle.Consolidation] = None):
    """The (object, attribute) pairs a variation scales in `problem`, or in
    the consolidation data `data` for cv and ch."""
    def numbered(items, what, holder="the deck"):
        if v.which == "all":
            return list(items)
        try:
            n = int(v.which)
        except ValueError:
            kind = "neither an area ID nor an area number" if what == "area" else f"not a {what} number"
            raise StudyError(f"--vary {v}: {v.which!r} is {kind}") from None
        if not 1 <= n <= len(items):
            if not items:
                raise StudyError(f"--vary {v}: {holder} has no {what}")
            raise StudyError(f"--vary {v}: {holder} has no {what} {n} (1 to {len(items)})")
        return [items[n - 1]]

    if v.target in _TIME_TARGETS:
        if data is None:
            raise StudyError(f"--vary {v}: {v.target} varies the consolidation file, which a "
                             "study reads only with --time and --consolidation")
        if v.target == "ch":
            return [(s, "ch") for s in numbered(data.drains, "drain set",
                                                "the consolidation file")]
        layers = numbered(data.layers, "soil layer", "the consolidation file")
        clays = [layer for layer in layers if layer.consolidates]
        if v.which != "all" and not clays:
            raise StudyError(f"--vary {v}: soil layer {v.which} drains freely (FREE) in the "
                             "consolidation file: it has no c_v")
        if not clays:
            raise StudyError(f"--vary {v}: no soil layer of the consolidation file consolidates "
                             "(all are FREE): there is no c_v")
        return [(layer, "cv") for layer in clays]
    if v.target == "compressibility":
        return [(c, "strains" if c.is_curve else "slope")
                for c in numbered(problem.compressibilities, "compressibility")]
    if v.target == "unit-weight":
        return [(layer, "unit_weight") for layer in numbered(problem.layers, "soil layer")]
    areas = list(problem.areas) + list(problem.spread_areas)
    by_id = [a for a in problem.areas if a.id.strip() == v.which]
    if by_id and v.which != "all":
        return [(a, "load") for a in by_id]
    return [(a, "load") for a in numbered(areas, "area")]


def _check_time(data: Optional[settle.Consolidation], at_time: Optional[float]) -> None:
    if (data is None) != (at_time is None):
        raise StudyError("the settlement at a time needs both the time and the consolidation "
                         "data (--time and --consolidation)")


def _studied(problem: settle.Problem, data: Optional[settle.Consolidation],
             at_time: Optional[float]) -> np.ndarray:
    """The studied value of every point, float32: the total settlement, or
    with consolidation data the settlement at `at_time`, primary and
    secondary together."""
    if data is None:
        return settle.total_settlement(problem)
    return settle.consolidation(problem, data, times=[at_time]).total[0]


class _Prepared:
    """A worker's own copy of the problem and the values the factors scale,
    and for the total settlement, the problem prepared once for the module's
    samples (`samples`; None at a time)."""

    def __init__(self, plan: "StudyPlan"):
        self.problem = plan.problem.copy()
        self.consolidation = None if plan.consolidation is None else plan.consolidation.copy()
        entries = {}
        for k, v in enumerate(plan.variations):
            for obj, attr in _resolve(self.problem, v, self.consolidation):
                entry = entries.setdefault((id(obj), attr), [obj, attr, getattr(obj, attr), []])
                entry[3].append(k)
        self.entries = list(entries.values())
        self.samples = None
        if plan.time is None and all(len(ks) <= _settle.MAX_FACTORS_OF_VALUE
                                     for _, _, _, ks in self.entries):
            self.samples = _settle.StudySamples(self.problem, self._scaled_values())

    def _scaled_values(self):
        """The entries as the module's samples take them: (quantity, index,
        given, factor columns)."""
        places = {}
        for n, a in enumerate(list(self.problem.areas) + list(self.problem.spread_areas)):
            places[(id(a), "load")] = ("load", n)
        for n, layer in enumerate(self.problem.layers):
            places[(id(layer), "unit_weight")] = ("unit-weight", n)
        for n, c in enumerate(self.problem.compressibilities):
            places[(id(c), "strains")] = ("strains", n)
            places[(id(c), "slope")] = ("slope", n)
        return [places[(id(obj), attr)] + (base, ks) for obj, attr, base, ks in self.entries]

    def evaluate(self, factors: np.ndarray, start: int, variations, at_time) -> np.ndarray:
        """The studied values [sample, point] of the samples [sample, factor]
        starting at sample `start`: the module's samples where there are, from
        the first one they cannot compute (or all at a time) the whole
        computation of the edited problem, which names what fails."""
        totals = np.empty((len(factors), len(self.problem.points)), dtype=np.float32)
        first = 0
        if self.samples is not None:
            totals, first = self.samples.totals(factors)
        for i in range(first, len(factors)):
            for obj, attr, base, ks in self.entries:
                f = 1.0
                for k in ks:
                    f *= factors[i, k]
                setattr(obj, attr, [b * f for b in base] if isinstance(base, list) else base * f)
            try:
                totals[i] = _studied(self.problem, self.consolidation, at_time)
            except settle.DeckError as e:
                named = ", ".join(f"{v} = {factors[i, k]!r}" for k, v in enumerate(variations))
                raise StudyError(f"sample {start + i} ({named}): {e.diagnostic}") from None
        return totals


@dataclass
class StudyPlan:
    """What every worker needs: the problem, the variations and the seed,
    and for the settlement at a time, the consolidation data and the time.
    Picklable; each process (or thread) prepares its own working copy."""

    problem: settle.Problem
    variations: List[Variation]
    seed: int
    consolidation: Optional[settle.Consolidation] = None
    time: Optional[float] = None
    sampling: str = "mc"  # a key of SAMPLINGS
    samples: Optional[int] = None  # the study's, which lhs and sobol need
    # The factors' rank correlation matrix, or None (see correlation_matrix).
    correlation: Optional[np.ndarray] = None

    def __post_init__(self):
        if not 0 <= self.seed < 2 ** 128:
            raise StudyError(f"the seed {self.seed} is outside 0 to 2**128 - 1")
        if self.sampling != "mc" and self.samples is None:
            raise StudyError(f"--sampling {self.sampling} needs the study's number of samples")
        check_sampling(self.sampling, 1 if self.samples is None else self.samples)
        _check_time(self.consolidation, self.time)
        for v in self.variations:
            try:
                v.check()
            except StudyError as e:
                raise StudyError(f"{v}: {e}") from None
            _resolve(self.problem, v, self.consolidation)
        self.correlation = correlation_matrix(self.variations, self.correlation)
        self._local = threading.local()
        self._copula = _copula(self.correlation)

    def __getstate__(self):
        return {"problem": self.problem, "variations": self.variations, "seed": self.seed,
                "consolidation": self.consolidation, "time": self.time,
                "sampling": self.sampling, "samples": self.samples,
                "correlation": self.correlation}

    def __setstate__(self, state):
        self.__dict__.update(state)
        self._local = threading.local()
        self._copula = _copula(self.__dict__.setdefault("correlation", None))

    @property
    def blocks_per_sample(self) -> int:
        # Two uniforms per factor; a Philox block gives four.
        return max(1, (len(self.variations) + 1) // 2)

    def uniforms(self, start: int, stop: int) -> np.ndarray:
        """[sample, factor, 2] uniforms in [0, 1) of samples start to stop - 1."""
        blocks = self.blocks_per_sample
        words = np.random.Philox(key=self.seed, counter=start * blocks).random_raw(
            4 * blocks * (stop - start))
        u = (words >> np.uint64(11)).astype(np.float64) * 2.0 ** -53
        u = u.reshape(stop - start, 4 * blocks)[:, :2 * len(self.variations)]
        return u.reshape(stop - start, len(self.variations), 2)

    def generator(self, k: int, sample: int) -> np.random.Generator:
        """The Generator of factor k of a sample, for the distributions drawn
        with Generator methods: Philox keyed by the seed at the counter
        (0, sample, 0, k + 1) in 64-bit words, lowest first, a range of its
        own apart from the uniforms' blocks (whose highest word is 0)."""
        rng = getattr(self._local, "generator", None)
        if rng is None:
            rng = self._local.generator = np.random.Generator(np.random.Philox(key=self.seed))
        state = rng.bit_generator.state
        state["state"]["counter"] = np.array([0, sample, 0, k + 1], dtype=np.uint64)
        state.update(buffer_pos=4, has_uint32=0, uinteger=0)
        rng.bit_generator.state = state
        return rng

    def design(self, start: int, stop: int) -> np.ndarray:
        """[sample, factor] probabilities in [0, 1) of samples start to
        stop - 1 of the Latin hypercube or the Sobol' points of the study,
        seeded by the seed: the hypercube made whole at the first call, the
        Sobol' points read from the sequence at sample `start`."""
        from scipy.stats import qmc
        if not 0 <= start <= stop <= self.samples:
            raise StudyError(f"samples {start} to {stop - 1} are not of the study's "
                             f"{self.samples}")
        dimensions = len(self.variations)
        if dimensions == 0 or start == stop:
            return np.empty((stop - start, dimensions))
        if self.sampling == "lhs":
            whole = getattr(self._local, "hypercube", None)
            if whole is None:
                whole = self._local.hypercube = qmc.LatinHypercube(
                    dimensions, seed=np.random.default_rng(self.seed)).random(self.samples)
            return whole[start:stop]
        engine = getattr(self._local, "sobol", None)
        if engine is None:
            engine = self._local.sobol = qmc.Sobol(
                dimensions, scramble=True, seed=np.random.default_rng(self.seed))
        engine.reset()
        if start:
            engine.fast_forward(start)
        # The study's N is a power of two; a batch of the sequence need not
        # be, which SciPy would warn of.
        with warnings.catch_warnings():
            warnings.filterwarnings("ignore", "The balance properties", UserWarning)
            return engine.random(stop - start)

    def factors(self, start: int, stop: int) -> np.ndarray:
        """[sample, factor] of samples start to stop - 1. Correlated factors
        (a Gaussian copula): the standard normals of their probabilities (of
        the design), or with mc of their two uniforms (Box-Muller), mixed by
        the Cholesky factor of the normals' correlation matrix, back to
        probabilities and to each factor's distribution by its quantile."""
        coupled = [] if self._copula is None else self._copula[0].tolist()
        if self.sampling != "mc":
            u = self.design(start, stop)
            if coupled:
                from scipy import special
                u = u.copy()  # the hypercube's own rows are a view
                z = special.ndtri(np.clip(u[:, coupled], 2.0 ** -53, 1.0 - 2.0 ** -53))
                u[:, coupled] = special.ndtr(z @ self._copula[1].T)
            out = np.empty((stop - start, len(self.variations)))
            for k, v in enumerate(self.variations):
                out[:, k] = v.quantile(u[:, k])
                self._check_positive(out, k, start)
            return out
        out = np.empty((stop - start, len(self.variations)))
        drawn = self.uniforms(start, stop)
        if coupled:
            from scipy import special
            u = drawn[:, coupled]
            z = np.sqrt(-2.0 * np.log1p(-u[:, :, 0])) * np.cos(2.0 * np.pi * u[:, :, 1])
            mixed = special.ndtr(z @ self._copula[1].T)
            for j, k in enumerate(coupled):
                out[:, k] = self.variations[k].quantile(mixed[:, j])
                self._check_positive(out, k, start)
        for i, row in enumerate(drawn.tolist()):
            for k, v in enumerate(self.variations):
                if k in coupled:
                    continue
                f = (v.draw(self.generator(k, start + i)) if v.distribution in _GENERATED
                     else v.factor(row[k][0], row[k][1]))
                if not (f > 0 and math.isfinite(f)):
                    raise StudyError(f"sample {start + i}: the factor {f!r} of {v} is not "
                                     "positive; a lognormal factor never is")
                out[i, k] = f
        return out

    def _check_positive(self, out: np.ndarray, k: int, start: int) -> None:
        bad = np.flatnonzero(~(np.isfinite(out[:, k]) & (out[:, k] > 0)))
        if bad.size:
            raise StudyError(f"sample {start + int(bad[0])}: the factor "
                             f"{float(out[bad[0], k])!r} of {self.variations[k]} is not "
                             "positive; a lognormal factor never is")

    def prepared(self) -> _Prepared:
        """This process's (or thread's) working copy, made at the first call."""
        prepared = getattr(self._local, "prepared", None)
        if prepared is None:
            prepared = self._local.prepared = _Prepared(self)
        return prepared

    def run_batch(self, start: int, stop: int) -> np.ndarray:
        """The studied settlements [sample, point] of samples start to stop - 1,
        float32."""
        return self.prepared().evaluate(self.factors(start, stop), start, self.variations,
                                        self.time)


def batch_count(samples: int) -> int:
    """The number of fold blocks of a study."""
    return -(-samples // FOLD_BLOCK)


def batches(samples: int) -> Iterator[Tuple[int, int]]:
    """The fold blocks (start, stop) of a study, in sample order, each made
    only when it is taken: a study of 10**18 samples holds no list of them."""
    return ((a, min(a + FOLD_BLOCK, samples)) for a in range(0, samples, FOLD_BLOCK))


class _Tasks:
    """The tasks of a study, runs of whole fold blocks in sample order, each
    made when it is taken: one block each until a task is timed, then about
    TASK_SECONDS of work at the rate measured so far, no more than leaves
    TASKS_PER_WORKER tasks per worker."""

    def __init__(self, samples: int, workers: int = 1):
        self.samples = samples
        self.workers = workers
        self.next = 0
        self.timed_samples = 0
        self.timed_seconds = 0.0

    def timed(self, samples: int, seconds: float) -> None:
        """Counts a task done: its samples and a worker's seconds on them."""
        self.timed_samples += samples
        self.timed_seconds += max(seconds, 0.0)

    def blocks(self) -> int:
        if self.timed_seconds <= 0.0:
            return 1
        most = max(1, batch_count(self.samples) // (TASKS_PER_WORKER * self.workers))
        rate = self.timed_samples / self.timed_seconds
        return max(1, min(most, int(TASK_SECONDS * rate / FOLD_BLOCK)))

    def take(self) -> Optional[Tuple[int, int]]:
        """The next task (start, stop), None once every sample is taken."""
        if self.next >= self.samples:
            return None
        start = self.next
        self.next = min(self.samples, start + self.blocks() * FOLD_BLOCK)
        return start, self.next


class _Progress:
    def __init__(self, total: int, stream):
        self.total = total
        self.stream = stream
        self.enabled = stream is not None and hasattr(stream, "isatty") and stream.isatty()
        self.last = 0.0
        self.start = time.monotonic()

    def update(self, done: int):
        if not self.enabled:
            return
        now = time.monotonic()
        if done < self.total and now - self.last < 0.1:
            return
        self.last = now
        width = 40
        filled = width * done // max(self.total, 1)
        rate = done / max(now - self.start, 1e-9)
        self.stream.write(f"\r[{'#' * filled}{'.' * (width - filled)}] {done}/{self.total} "
                          f"samples, {rate:.0f}/s")
        if done >= self.total:
            self.stream.write("\n")
        self.stream.flush()


_POOL_PLAN: Optional[StudyPlan] = None


def _pool_init(plan: StudyPlan):
    global _POOL_PLAN
    _POOL_PLAN = plan


@contextlib.contextmanager
def _collector_paused():
    """The cyclic garbage collector held off while a task runs: the factors
    of a task make a few Python lists a sample, each freed by its reference
    count but each counted towards a collection, and on a Dask worker,
    among the many objects of Dask itself, the collections they set off
    took a sixth of its time. Of the tasks of a worker's threads, the one
    that found the collector running starts it again when it ends."""
    running = gc.isenabled()
    gc.disable()
    try:
        yield
    finally:
        if running:
            gc.enable()


@contextlib.contextmanager
def _objects_frozen():
    """The objects of this process set aside from the garbage collector's
    full collections (gc.freeze) while the study runs its tasks from here:
    a Dask client's are many (with a LocalCluster's scheduler, which then
    waits as well), and each full collection walked them all. They are
    given back after, unless some were set aside already (by the caller)."""
    freezing = gc.get_freeze_count() == 0
    if freezing:
        gc.freeze()
    try:
        yield
    finally:
        if freezing:
            gc.unfreeze()


def _run_task(plan: StudyPlan, start: int, stop: int) -> Tuple[np.ndarray, float]:
    """A task on a worker: the studied values of samples start to stop - 1
    and the seconds they took, the worker's preparation aside."""
    plan.prepared()
    with _collector_paused():
        began = time.perf_counter()
        totals = plan.run_batch(start, stop)
        return totals, time.perf_counter() - began


def _pool_task(start: int, stop: int) -> Tuple[np.ndarray, float]:
    return _run_task(_POOL_PLAN, start, stop)


def _local_cores() -> int:
    try:
        return len(os.sched_getaffinity(0))
    except AttributeError:
        return os.cpu_count() or 1


@dataclass(frozen=True)
class DistortionLimit:
    """An angular distortion limit as it was given (1/N, or a decimal) and
    its value."""

    text: str
    value: float


def parse_distortion_limit(limit: Union[str, float, "DistortionLimit"]) -> DistortionLimit:
    """1/N with N above 0, or a positive number; refused otherwise."""
    if isinstance(limit, DistortionLimit):
        return limit
    text = limit.strip() if isinstance(limit, str) else f"{float(limit):g}"
    numerator, slash, denominator = text.partition("/")
    try:
        value = float(numerator) / float(denominator) if slash else float(text)
    except ValueError:
        raise StudyError(f"--distortion-limit {text!r} is not an angular distortion 1/N, "
                         "e.g. 1/300") from None
    except ZeroDivisionError:
        raise StudyError(f"--distortion-limit {text}: N of 1/N is zero") from None
    if not (math.isfinite(value) and value > 0):
        raise StudyError(f"--distortion-limit {text}: an angular distortion limit is 1/N with N "
                         "a positive number")
    return DistortionLimit(text, value)


def check_differential_limit(limit: float) -> float:
    """A differential settlement limit: a positive finite number."""
    if not (math.isfinite(limit) and limit > 0):
        raise StudyError(f"--differential-limit {limit!r}: a differential settlement limit is "
                         "a positive number, in the deck's settlement unit")
    return float(limit)


class PairStatistics:
    """The differential settlement |S_P - S_Q| (in the settlement unit) of
    pairs of settlement points and their angular distortion, the differential
    settlement in the length unit over the plan distance between the points,
    folded sample by sample with the points' statistics (one StudyStatistics
    each, a pair in place of a point). A pair whose points share a plan place
    has no distortion."""

    def __init__(self, problem: settle.Problem, pairs: Sequence[Tuple[int, int]], samples: int,
                 differential_limit: Optional[float] = None,
                 distortion_limit: Union[None, str, float, DistortionLimit] = None,
                 exact_values: Optional[int] = None, extendable: bool = False):
        numbers = [p.number for p in problem.points]
        self.pairs = [(int(a), int(b)) for a, b in pairs]
        self.differential_limit = (None if differential_limit is None else
                                   check_differential_limit(float(differential_limit)))
        self.distortion_limit = (None if distortion_limit is None else
                                 parse_distortion_limit(distortion_limit))
        units = _settle.units(problem.unit_system)
        self.settlement_per_length = float(units["settlement_per_length"])
        self.length_unit = units["length"]
        self.first, self.second, self.distance = [], [], []
        seen = set()
        for a, b in self.pairs:
            for n in (a, b):
                if n not in numbers:
                    raise StudyError(f"--pair {a},{b}: the deck has no settlement point {n}")
            if a == b:
                raise StudyError(f"--pair {a},{b}: a point paired with itself has no "
                                 "differential settlement")
            if frozenset((a, b)) in seen:
                raise StudyError(f"--pair {a},{b}: the pair of points {a} and {b} is given twice")
            seen.add(frozenset((a, b)))
            p, q = problem.points[numbers.index(a)], problem.points[numbers.index(b)]
            distance = math.hypot(float(p.x) - float(q.x), float(p.y) - float(q.y))
            if distance == 0 and self.distortion_limit is not None:
                raise StudyError(f"--pair {a},{b}: points {a} and {b} are both at x {p.x:g}, "
                                 f"y {p.y:g}, so they have no angular distortion to hold to "
                                 f"--distortion-limit {self.distortion_limit.text}")
            self.first.append(numbers.index(a))
            self.second.append(numbers.index(b))
            self.distance.append(distance)
        # The pairs apart in plan, which alone have a distortion.
        self.spaced = [k for k, d in enumerate(self.distance) if d > 0]
        kwargs = {} if exact_values is None else {"exact_values": exact_values}
        kwargs["extendable"] = extendable
        self.differential = StudyStatistics(samples, len(self.pairs), self.differential_limit,
                                            **kwargs)
        self.distortion = StudyStatistics(
            samples, len(self.spaced),
            None if self.distortion_limit is None else self.distortion_limit.value, **kwargs)

    def add(self, start: int, values: np.ndarray, block: Optional[int] = None) -> None:
        """Folds the studied settlements [sample, point] of the batch
        beginning at sample `start` (see StudyStatistics.add)."""
        differential, distortion = self.quantities(values)
        self.differential.add(start, differential, block)
        self.distortion.add(start, distortion, block)

    def quantities(self, values: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
        """The differential settlements [sample, pair] and the distortions
        [sample, pair apart in plan] of the studied settlements [sample, point]."""
        x = values.astype(np.float64)
        differential = np.abs(x[:, self.first] - x[:, self.second])
        lengths = self.settlement_per_length * np.array([self.distance[k] for k in self.spaced])
        return differential, differential[:, self.spaced] / lengths

    def table(self) -> List[dict]:
        """Per pair: pair ("P-Q"), first, second, distance (in the length
        unit), then the rows of the differential settlement and of the
        distortion (None for points at one plan place), keyed as a point's
        row of StudyResult.table but for the point."""
        differential = statistics_rows(self.differential)
        distortion = statistics_rows(self.distortion)
        rows = []
        for k, (a, b) in enumerate(self.pairs):
            rows.append({"pair": f"{a}-{b}", "first": a, "second": b,
                         "distance": self.distance[k], "differential": differential[k],
                         "distortion": (distortion[self.spaced.index(k)] if k in self.spaced
                                        else None)})
        return rows


def statistics_rows(s: StudyStatistics) -> List[dict]:
    """Per value of the statistics (a point or a pair): mean, std, p05, p50,
    p95, p_exceed, then its limit and the standard error and 95 % interval
    (_se, _lo95, _hi95) of the mean, of each percentile and of p_exceed (None
    where there is no limit or a study is too small for an end)."""
    pct = s.percentiles()
    exceed = s.exceedance()
    mean_se, mean_lo, mean_hi = s.mean_interval()
    pct_ci = s.percentile_intervals()
    exceed_ci = s.exceedance_intervals()
    rows = []
    for p in range(s.points):
        row = {"mean": float(s.mean[p]), "std": float(s.std[p])}
        for q, value in zip(PERCENTILES, pct[p]):
            row[f"p{int(q):02d}"] = float(value)
        limited = exceed is not None and bool(s.limited[p])
        row["p_exceed"] = float(exceed[p]) if limited else None
        row["limit"] = float(s.limits[p]) if limited else None
        row.update(mean_se=float(mean_se[p]), mean_lo95=float(mean_lo[p]),
                   mean_hi95=float(mean_hi[p]))
        for q, (low, high) in zip(PERCENTILES, pct_ci[p]):
            name = f"p{int(q):02d}"
            both = low is not None and high is not None
            row[f"{name}_se"] = (high - low) / (2 * Z95) if both else None
            row[f"{name}_lo95"], row[f"{name}_hi95"] = low, high
        se, low, high = exceed_ci[p] if limited else (None, None, None)
        row.update(p_exceed_se=se, p_exceed_lo95=low, p_exceed_hi95=high)
        rows.append(row)
    return rows


@dataclass
class StudyResult:
    """The statistics of a study, and what they are of."""

    problem: settle.Problem
    variations: List[Variation]
    samples: int
    seed: int
    limit: Union[None, float, Dict[int, float]]  # one for all, or by point number
    statistics: StudyStatistics
    engine: str = ""
    seconds: float = 0.0
    consolidation: Optional[settle.Consolidation] = None
    time: Optional[float] = None
    trace: Optional[StudyTrace] = None  # for the convergence and tornado figures
    pairs: Optional[PairStatistics] = None  # of the point pairs, if any are studied
    sampling: str = "mc"
    correlation: Optional[np.ndarray] = None  # the factors' rank correlations
    target_error: Optional[float] = None
    target_error_met: Optional[bool] = None
    # The largest relative error (see relative_errors) at the last check,
    # and what it is of ("point 3").
    target_error_reached: Optional[float] = None
    target_error_worst: Optional[str] = None

    @property
    def point_numbers(self) -> List[int]:
        return [p.number for p in self.problem.points]

    @property
    def when(self) -> str:
        """" at 365 DAYS" for the settlement at a time, "" for the total."""
        if self.consolidation is None:
            return ""
        return f" at {self.time:g} {self.consolidation.time_unit.upper()}"

    def table(self) -> List[dict]:
        """Per point: point, then its row of statistics_rows (mean, std,
        percentiles, p_exceed, limit and their 95 % intervals)."""
        return [{"point": number, **row}
                for number, row in zip(self.point_numbers, statistics_rows(self.statistics))]

    def statements(self) -> List[str]:
        """The console summary: per point with a limit, the probability of
        exceeding it; then per point, the mean and percentiles with their
        95 % intervals."""
        unit = self.problem.settlement_unit
        rows = self.table()
        lines = [f"point {row['point']} exceeds {row['limit']:g} {unit}{self.when} with "
                 f"probability {row['p_exceed']:.4g} ({int(self.statistics.exceeding[p])} of "
                 f"{self.samples} samples), 95 % interval {row['p_exceed_lo95']:.4g} to "
                 f"{row['p_exceed_hi95']:.4g}"
                 for p, row in enumerate(rows) if row["limit"] is not None]

        def interval(low, high):
            return ("?" if low is None else f"{low:.5g}") + " to " + (
                "?" if high is None else f"{high:.5g}")
        for row in rows:
            parts = [f"mean {row['mean']:.5g} {unit} ({interval(row['mean_lo95'], row['mean_hi95'])})"]
            for q in PERCENTILES:
                name = f"p{int(q):02d}"
                parts.append(f"{name} {row[name]:.5g} "
                             f"({interval(row[name + '_lo95'], row[name + '_hi95'])})")
            lines.append(f"point {row['point']}{self.when}: " + ", ".join(parts)
                         + "; 95 % intervals in brackets")
        return lines + self.pair_statements(interval)

    def pair_statements(self, interval) -> List[str]:
        """Per pair and limit, the probability of exceeding it; then per
        pair, the mean and percentiles of the differential settlement and of
        the angular distortion."""
        if self.pairs is None:
            return []
        unit = self.problem.settlement_unit
        limits = self.pairs.distortion_limit
        lines = []
        for k, row in enumerate(self.pairs.table()):
            for what, stats, values, shown in (
                    ("differential settlement", self.pairs.differential, row["differential"],
                     f"{self.pairs.differential_limit or 0:g} {unit}"),
                    ("angular distortion", self.pairs.distortion, row["distortion"],
                     "" if limits is None else limits.text)):
                if values is None or values["limit"] is None:
                    continue
                j = k if stats is self.pairs.differential else self.pairs.spaced.index(k)
                lines.append(f"pair {row['pair']} {what} exceeds {shown}{self.when} with "
                             f"probability {values['p_exceed']:.4g} ({int(stats.exceeding[j])} "
                             f"of {self.samples} samples), 95 % interval "
                             f"{values['p_exceed_lo95']:.4g} to {values['p_exceed_hi95']:.4g}")
        for row in self.pairs.table():
            for what, values, shown in (("differential settlement", row["differential"],
                                         f" {unit}"),
                                        ("angular distortion", row["distortion"], "")):
                if values is None:
                    lines.append(f"pair {row['pair']}: no {what}, the points are at one "
                                 "plan place")
                    continue
                parts = [f"mean {values['mean']:.5g}{shown} "
                         f"({interval(values['mean_lo95'], values['mean_hi95'])})"]
                for q in PERCENTILES:
                    name = f"p{int(q):02d}"
                    parts.append(f"{name} {values[name]:.5g} "
                                 f"({interval(values[name + '_lo95'], values[name + '_hi95'])})")
                lines.append(f"pair {row['pair']} {what}{self.when}: " + ", ".join(parts)
                             + "; 95 % intervals in brackets")
        return lines


def check_target_error(target_error: Optional[float], sampling: str) -> Optional[float]:
    """A target error: a positive finite number, of a sampling that extends
    (mc or sobol; a Latin hypercube of N samples is not the first N of a
    larger one)."""
    if target_error is None:
        return None
    if not (math.isfinite(target_error) and target_error > 0):
        raise StudyError(f"--target-error {target_error!r}: the target error is a positive "
                         "number, e.g. 0.1 for a 95 % interval within 10 % of each "
                         "probability of exceeding")
    if sampling == "lhs":
        raise StudyError("--target-error with --sampling lhs: a Latin hypercube does not "
                         "extend, its first samples are no hypercube of their own; use "
                         "--sampling mc or sobol")
    return float(target_error)


def target_checks(samples: int, sampling: str) -> List[int]:
    """The sample counts a study with a target error is checked at: after
    1, 2, 4, 8, ... fold blocks (with sobol, at the powers of two from 256,
    whose points alone are balanced), and at `samples`, the most."""
    first = 256 if sampling == "sobol" else FOLD_BLOCK
    checks = []
    while first < samples:
        checks.append(first)
        first *= 2
    return checks + [samples]


def relative_errors(statistics: StudyStatistics, pairs: Optional["PairStatistics"],
                    more: np.ndarray, numbers: Sequence[int]) -> List[Tuple[float, str]]:
    """(error, what it is of) of every probability of exceeding a limit that
    a study reports: the half-width of its 95 % (Wilson) interval relative
    to the probability (infinite while no sample exceeds), for the samples
    folded into the statistics and the studied settlements [sample, point]
    `more` that follow them; `numbers` are the points' numbers."""
    n = statistics.n + more.shape[0]
    groups = [(statistics, more.astype(np.float64), [f"point {p}" for p in numbers])]
    if pairs is not None:
        differential, distortion = pairs.quantities(more)
        names = [f"pair {a}-{b}" for a, b in pairs.pairs]
        groups += [(pairs.differential, differential,
                    [f"{name} differential settlement" for name in names]),
                   (pairs.distortion, distortion,
                    [f"{names[k]} angular distortion" for k in pairs.spaced])]
    errors = []
    for s, x, what in groups:
        k = s.exceeding + (x > s.limits).sum(axis=0)
        for p in np.flatnonzero(s.limited):
            low, high = wilson_interval(int(k[p]), n)
            errors.append((math.inf if k[p] == 0 else (high - low) / 2 / (int(k[p]) / n),
                           what[p]))
    return errors


class _TargetError:
    """Where a study with a target error stops: at the first check (see
    target_checks) at which every relative error (see relative_errors) is
    at most the target, or at the most samples."""

    def __init__(self, error: float, samples: int, sampling: str, numbers: Sequence[int]):
        self.error = error
        self.checks = target_checks(samples, sampling)
        self.numbers = numbers
        self.next = 0
        self.met = False
        # The largest relative error at the last check, and what it is of.
        self.reached, self.worst = math.inf, ""

    def cut(self, statistics, pairs, batch: np.ndarray) -> np.ndarray:
        """The part of the batch that follows the samples folded to be
        folded: all of it, or its samples up to the check the target is met
        at."""
        start = statistics.n
        while (not self.met and self.next < len(self.checks)
               and self.checks[self.next] <= start + batch.shape[0]):
            check = self.checks[self.next]
            self.next += 1
            self.reached, self.worst = max(relative_errors(statistics, pairs,
                                                           batch[:check - start], self.numbers),
                                           key=lambda e: e[0])
            if self.reached <= self.error:
                self.met = True
                return batch[:check - start]
        return batch


def run_study(problem: settle.Problem, variations: Sequence[Variation], samples: int,
              seed: int = 0, limit: Union[None, float, Dict[int, float]] = None,
              workers: Optional[int] = None, scheduler=None, progress=None,
              exact_values: Optional[int] = None,
              consolidation: Optional[settle.Consolidation] = None,
              at_time: Optional[float] = None, samples_out=None,
              dashboard_address: Optional[str] = None, sampling: str = "mc",
              pairs: Sequence[Tuple[int, int]] = (), differential_limit: Optional[float] = None,
              distortion_limit: Union[None, str, float, DistortionLimit] = None,
              target_error: Optional[float] = None, correlation=None) -> StudyResult:
    """Runs `samples` samples of the problem, each with its own factors, on
    `workers` local processes (1: in this process; None: all cores) or on the
    Dask cluster whose scheduler address (or distributed.Client) is given,
    and folds their total settlements into per-point statistics; with
    consolidation data and at_time (in the data's time unit), their
    settlements at that time. `progress` is a stream for a progress bar,
    drawn only when it is a terminal.

    `limit` is one limit for every point or a dict of limits by point number
    (a point not in it has none). `scheduler` "local" starts a Dask
    LocalCluster of `workers` processes on this machine (see local_cluster),
    its dashboard at `dashboard_address` if one is given.
    `samples_out` names a CSV file for every sample's factors and studied
    values. `sampling` is "mc", "lhs" or "sobol" (see SAMPLINGS).

    `pairs` are (P, Q) point numbers whose differential settlement and
    angular distortion are studied (see PairStatistics), against
    `differential_limit` (settlement unit) and `distortion_limit` (1/N).

    With `target_error` E the study stops at the first check (after 1, 2,
    4, ... fold blocks, with sobol at 256, 512, ... samples; see
    target_checks) at which the 95 % interval of every probability of
    exceeding a limit it reports is within E of the probability, half its
    width over the probability; `samples` is the most. The result is that of
    a study of as many samples, and says whether the target was met.

    `correlation` gives the factors' rank (Spearman) correlations, a dict
    {(A, B): RHO} of factor numbers (1 up) or TARGET:WHICH, or a matrix (see
    correlation_matrix); the factors are joined by a Gaussian copula."""
    if samples < 1:
        raise StudyError("a study needs at least one sample")
    _check_time(consolidation, at_time)
    at_time = None if at_time is None else float(at_time)
    # A deck (or consolidation data) that cannot be computed fails here, once.
    _studied(problem, consolidation, at_time)
    plan = StudyPlan(problem, list(variations), int(seed), consolidation, at_time, sampling,
                     samples, correlation)
    target_error = check_target_error(target_error, sampling)
    kwargs = {} if exact_values is None else {"exact_values": exact_values}
    kwargs["extendable"] = target_error is not None
    stats = StudyStatistics(samples, len(problem.points), point_limits(problem, limit), **kwargs)
    if not pairs and (differential_limit is not None or distortion_limit is not None):
        raise StudyError("--differential-limit and --distortion-limit are of point pairs: "
                         "give --pair P,Q")
    pair_stats = (PairStatistics(problem, pairs, samples, differential_limit, distortion_limit,
                                 exact_values, target_error is not None) if pairs else None)
    numbers = [p.number for p in problem.points]
    target = (None if target_error is None else
              _TargetError(target_error, samples, sampling, numbers))
    if target is not None and not relative_errors(stats, pair_stats, np.empty((0, stats.points)),
                                                  numbers):
        raise StudyError("--target-error is of the probabilities of exceeding a limit: give "
                         "--limit (or, with --pair, --differential-limit or --distortion-limit)")
    # No more workers than fold blocks: the others would wait for none.
    workers = min(workers or _local_cores(), batch_count(samples))
    tasks = _Tasks(samples, workers)
    bar = _Progress(samples, progress)
    began = time.monotonic()

    pending = {}
    out = None if samples_out is None else _SamplesFile(samples_out, plan, problem)
    trace = StudyTrace(samples, len(problem.points), len(plan.variations))

    def fold(start, totals, seconds):
        tasks.timed(totals.shape[0], seconds)
        if target is not None and target.met:
            return  # a task taken before the target was met
        pending[start] = totals
        while stats.n in pending:
            batch = pending.pop(stats.n)
            if target is not None:
                batch = target.cut(stats, pair_stats, batch)
            if out is not None:
                out.write(stats.n, batch)
            if trace.wants_factors(stats.n):
                stop = min(stats.n + batch.shape[0], trace.kept)
                trace.keep(stats.n, batch, plan.factors(stats.n, stop))
            if pair_stats is not None:
                pair_stats.add(stats.n, batch, FOLD_BLOCK)
            stats.add(stats.n, batch, FOLD_BLOCK)
            trace.record(stats)
            if target is not None and target.met:
                # No more tasks; those taken are let finish.
                tasks.next = tasks.samples
                pending.clear()
                break
        bar.update(stats.n)

    try:
        if scheduler == "local":
            with local_cluster(workers, dashboard_address=dashboard_address) as cluster:
                engine = _run_dask(plan, tasks, cluster.scheduler_address, fold)
        elif scheduler is not None:
            engine = _run_dask(plan, tasks, scheduler, fold)
        elif workers <= 1:
            engine = "1 local process"
            task = tasks.take()
            while task is not None:
                fold(task[0], *_run_task(plan, *task))
                task = tasks.take()
        else:
            engine = _run_pool(plan, tasks, workers, fold)
        if out is not None:
            out.finish()
    finally:
        if out is not None:
            out.discard()
    if target is not None:
        for s in [stats] + ([] if pair_stats is None else
                            [pair_stats.differential, pair_stats.distortion]):
            s.stop()
        trace.stop(stats)
        bar.total = stats.n
    bar.update(stats.n)
    return StudyResult(problem, list(variations), stats.n, int(seed), limit, stats, engine,
                       time.monotonic() - began, plan.consolidation, plan.time, trace,
                       pair_stats, sampling, plan.correlation, target_error,
                       None if target is None else target.met,
                       None if target is None else target.reached,
                       None if target is None else target.worst)


def point_limits(problem: settle.Problem,
                 limit: Union[None, float, Dict[int, float]]) -> List[Optional[float]]:
    """Each point's limit: `limit` for all, or a dict by point number."""
    numbers = [p.number for p in problem.points]
    if not isinstance(limit, dict):
        return [None if limit is None else float(limit)] * len(numbers)
    for n, value in limit.items():
        if n not in numbers:
            raise StudyError(f"--limit {n}={value:g}: the deck has no settlement point {n}")
        if not math.isfinite(value):
            raise StudyError(f"--limit {n}={value!r}: the limit must be a finite number")
    return [None if n not in limit else float(limit[n]) for n in numbers]


class _SamplesFile:
    """The CSV file of every sample's factors and studied values, CR LF,
    written to a temporary file beside it as the batches are folded and put
    in its place by renaming when the study is done (see settle.files)."""

    def __init__(self, path, plan: StudyPlan, problem: settle.Problem):
        self.plan = plan
        self.target = os.path.realpath(checked_name(path))
        self.direct = os.path.exists(self.target) and not os.path.isfile(self.target)
        if os.path.isdir(self.target):
            raise StudyError(f"--samples-out {path}: is a directory")
        if self.direct:  # a device such as /dev/null
            self.temporary, self.stream = None, open(self.target, "w", newline="")
        else:
            fd, self.temporary = _temporary_beside(self.target)
            self.stream = open(fd, "w", newline="")
        self.writer = csv.writer(self.stream, lineterminator="\r\n")
        self.writer.writerow(["sample"] + [f"factor {k + 1} {v}" for k, v in
                                           enumerate(plan.variations)]
                             + [f"point {p.number} ({problem.settlement_unit})"
                                for p in problem.points])

    def write(self, start: int, totals: np.ndarray) -> None:
        factors = self.plan.factors(start, start + totals.shape[0])
        # The factors as the doubles they are, the totals (single precision)
        # at their own fewest digits.
        for i, (f, t) in enumerate(zip(factors.tolist(), totals)):
            self.writer.writerow([start + i] + [repr(x) for x in f] +
                                 [float32_text(x) for x in t])

    def finish(self) -> None:
        self.stream.flush()
        if self.temporary is not None:
            os.fsync(self.stream.fileno())
        self.stream.close()
        if self.temporary is not None:
            os.replace(self.temporary, self.target)
            self.temporary = None

    def discard(self) -> None:
        if not self.stream.closed:
            self.stream.close()
        if self.temporary is not None:
            with contextlib.suppress(FileNotFoundError):
                os.unlink(self.temporary)
            self.temporary = None


# Where a LocalCluster the study starts listens: this machine only.
LOCAL_HOST = "127.0.0.1"
# The Dask setting that turns the workers' profiler on or off
# (DASK_DISTRIBUTED__WORKER__PROFILE__ENABLED=False for `dask worker`).
WORKER_PROFILER = "distributed.worker.profile.enabled"
# The C library's memory settings of the worker processes a LocalCluster of
# the study starts. Dask's own (MALLOC_TRIM_THRESHOLD_ 64 KiB) hands freed
# memory back at once, and the arrays of every task then come from fresh
# pages; a study's workers hold little, and with these took about 3 % less
# time over the same samples.
WORKER_MEMORY = {"MALLOC_TRIM_THRESHOLD_": 1 << 30, "MALLOC_MMAP_THRESHOLD_": 1 << 25}


def local_cluster(workers: Optional[int] = None, host: str = LOCAL_HOST,
                  dashboard_address: Optional[str] = None):
    """A Dask LocalCluster of `workers` one-thread processes (all cores by
    default) whose scheduler and workers listen on `host` only, 127.0.0.1
    unless another address is named, with no dashboard unless its address
    (e.g. "127.0.0.1:8787") is given."""
    import dask
    from distributed import LocalCluster

    # The workers inherit the memory settings from this process's
    # environment (where Dask takes them before its own), which is put back
    # as it was once they are started.
    given = {name: os.environ.get(name) for name in WORKER_MEMORY}
    try:
        os.environ.update({name: str(value) for name, value in WORKER_MEMORY.items()})
        # The workers' statistical profiler, which samples their threads a
        # hundred times a second, costs the samples a tenth of their time.
        with dask.config.set({WORKER_PROFILER: False}):
            return LocalCluster(n_workers=workers or _local_cores(), threads_per_worker=1,
                                processes=True, host=host, dashboard_address=dashboard_address,
                                worker_dashboard_address=None,
                                # The scheduler's HTTP server (health, metrics)
                                # serves even without a dashboard: on `host`
                                # too, any port.
                                scheduler_kwargs=None if dashboard_address is not None else
                                {"dashboard_address": f"{host}:0"})
    finally:
        for name, value in given.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value


def _run_pool(plan, tasks, workers, fold) -> str:
    # Forking starts the workers at once; it is safe while this process runs
    # no other thread, otherwise they start afresh.
    forkable = "fork" in multiprocessing.get_all_start_methods() and threading.active_count() == 1
    context = multiprocessing.get_context("fork" if forkable else "spawn")
    with _objects_frozen(), concurrent.futures.ProcessPoolExecutor(
            workers, mp_context=context, initializer=_pool_init, initargs=(plan,)) as pool:
        inflight = {}

        def submit(most):
            # One first (timed) task per worker, then up to `most` in flight.
            while len(inflight) < most:
                task = tasks.take()
                if task is None:
                    return
                inflight[pool.submit(_pool_task, *task)] = task[0]

        try:
            submit(workers)
            while inflight:
                done, _ = concurrent.futures.wait(inflight, return_when="FIRST_COMPLETED")
                for f in done:
                    fold(inflight.pop(f), *f.result())
                    submit(TASKS_IN_FLIGHT * workers)
        except BaseException:
            for f in inflight:
                f.cancel()
            raise
    return f"{workers} local processes"


def _submit(client, plan, task):
    # Dask keeps the source of the code that submits a task, read at every
    # submit: this function's few lines.
    return client.submit(_run_task, plan, *task, pure=False)


def _run_dask(plan, tasks, scheduler, fold) -> str:
    from distributed import Client

    own = not isinstance(scheduler, Client)
    client = Client(scheduler, set_as_default=False) if own else scheduler
    try:
        with _objects_frozen():
            return _run_on_client(client, plan, tasks, fold)
    finally:
        if own:
            client.close()


def _run_on_client(client, plan, tasks, fold) -> str:
    from distributed import as_completed

    threads = sum(client.nthreads().values()) or 1
    tasks.workers = threads
    # The problem goes to every worker once; the tasks name it.
    plan_future = client.scatter(plan, broadcast=True, hash=False)
    inflight = {}
    # The results are fetched as the tasks finish, in the background.
    queue = as_completed(loop=client.loop, with_results=True)

    def submit(most):
        # One first (timed) task per thread, then up to `most` in flight.
        while len(inflight) < most:
            task = tasks.take()
            if task is None:
                return
            f = _submit(client, plan_future, task)
            inflight[f.key] = (f, task[0])
            queue.add(f)

    try:
        submit(threads)
        for f, result in queue:
            _, start = inflight.pop(f.key)
            if isinstance(result, BaseException):
                raise StudyError(f"the task of samples from {start} was lost: {result!r}")
            fold(start, *result)
            f.release()
            submit(TASKS_IN_FLIGHT * threads)
    except BaseException:
        with contextlib.suppress(Exception):
            client.cancel([f for f, _ in inflight.values()])
        raise
    return f"Dask cluster at {client.scheduler_info()['address']} ({threads} threads)"


def csv_text(result: StudyResult) -> str:
    out = io.StringIO()
    w = csv.writer(out, lineterminator="\n")
    rows = result.table()
    keys = list(rows[0]) if rows else ["point", "mean", "std", "p05", "p50", "p95", "p_exceed"]
    w.writerow(keys)
    for r in rows:
        w.writerow([r["point"]] + ["" if r[k] is None else repr(r[k]) for k in keys[1:]])
    if result.pairs is not None:
        # The pairs' table after an empty line: a row per pair and quantity.
        w.writerow([])
        keys = None
        for pair in result.pairs.table():
            for quantity in ("differential", "distortion"):
                if pair[quantity] is None:
                    continue
                row = {"pair": pair["pair"], "first": pair["first"], "second": pair["second"],
                       "distance": pair["distance"], "quantity": quantity, **pair[quantity]}
                if keys is None:
                    keys = list(row)
                    w.writerow(keys)
                w.writerow([row["pair"], row["first"], row["second"]]
                           + ["" if row[k] is None else repr(row[k]) for k in keys[3:4]]
                           + [quantity]
                           + ["" if row[k] is None else repr(row[k]) for k in keys[5:]])
    return out.getvalue()


# What --target-error holds to, as the JSON summary states it.
TARGET_ERROR_RULE = ("the half-width of the 95 % (Wilson) interval of every probability of "
                     "exceeding a limit, over the probability, at most the target error")


def float32_text(value) -> str:
    """A single-precision value at the fewest digits that read back to it."""
    return np.format_float_positional(np.float32(value), unique=True, trim="-")


def correlation_records(rank: Optional[np.ndarray]) -> List[dict]:
    """The correlated pairs of factors (numbers 1 up) with their rank
    correlation and the normals' correlation of the copula."""
    if rank is None:
        return []
    return [{"factors": [i + 1, j + 1], "rank": float(rank[i, j]),
             "normal": float(normal_correlation(rank[i, j]))}
            for i, j in itertools.combinations(range(len(rank)), 2) if rank[i, j] != 0]


def summary(result: StudyResult) -> dict:
    out = {
        "deck": result.problem.name,
        "samples": result.samples,
        "seed": result.seed,
        "limit": result.limit if not isinstance(result.limit, dict) else None,
        "unit": result.problem.settlement_unit,
    }
    if result.consolidation is not None:
        out["consolidation"] = result.consolidation.name
        out["time"] = result.time
        out["time_unit"] = result.consolidation.time_unit.upper()
    out.update({
        "vary": [str(v) for v in result.variations],
        "sampling": result.sampling,
        "correlation": correlation_records(result.correlation),
        "target_error": result.target_error,
        "target_error_met": result.target_error_met,
    })
    if result.target_error is not None:
        reached = result.target_error_reached
        out.update({
            "target_error_rule": TARGET_ERROR_RULE,
            "target_error_reached": reached if math.isfinite(reached) else None,
            "target_error_of": result.target_error_worst,
        })
    out.update({
        "percentiles": result.statistics.method,
        "standard_deviation": "sample (N - 1)",
        "points": result.table(),
        # The least and greatest studied settlement of each point, single
        # precision values at their own shortest digits.
        "extremes": [{"point": n, "min": float(float32_text(low)),
                      "max": float(float32_text(high))}
                     for n, low, high in zip(result.point_numbers, result.statistics.minimum,
                                             result.statistics.maximum)],
    })
    if result.pairs is not None:
        pairs = result.pairs
        out.update({
            "length_unit": pairs.length_unit,
            "differential_limit": pairs.differential_limit,
            "distortion_limit": None if pairs.distortion_limit is None else
            pairs.distortion_limit.value,
            "distortion_limit_given": None if pairs.distortion_limit is None else
            pairs.distortion_limit.text,
            "distortion": f"|S_P - S_Q| / plan distance, the settlement in {pairs.length_unit}",
            "pairs": pairs.table(),
        })
    return out


def json_text(result: StudyResult) -> str:
    return json.dumps(summary(result), indent=2) + "\n"


def svg_text(result: StudyResult, points: Optional[Sequence[int]] = None) -> str:
    """The histogram of PREFIX.svg (see settle.figures for the others)."""
    return histogram_figure(result, points)


# Each file is replaced whole by renaming (see settle.files); a write that
# fails leaves the file that was there.
def write_csv(result: StudyResult, path) -> None:
    write_files([(path, csv_text(result).encode())])


def write_json(result: StudyResult, path) -> None:
    write_files([(path, json_text(result).encode())])


def write_svg(result: StudyResult, path, points: Optional[Sequence[int]] = None) -> None:
    write_files([(path, svg_text(result, points).encode())])


def _identity(name: str):
    """What a name leads to, symbolic links followed: the device and inode of
    the file, or, for one that does not exist yet, the real path it would be
    created at; None for a character device such as /dev/null, which takes
    any number of outputs."""
    try:
        st = os.stat(name)
    except FileNotFoundError:
        return ("path", os.path.realpath(name))
    if stat.S_ISCHR(st.st_mode):
        return None
    return ("inode", st.st_dev, st.st_ino)


def check_outputs(deck: str, outputs: Sequence[str], consolidation: Optional[str] = None) -> None:
    """Refuses output names that hold a NUL byte or lead to the deck, to the
    consolidation file or to one another's file (by a symbolic or hard link,
    or by name)."""
    try:
        seen = {_identity(deck): f"the deck {deck}"}
        if consolidation is not None:
            seen.setdefault(_identity(consolidation), f"the consolidation file {consolidation}")
        for name in outputs:
            try:
                checked_name(name)
            except ValueError as e:
                raise StudyError(f"--output: {e}") from None
            identity = _identity(name)
            if identity is not None and identity in seen:
                raise StudyError(f"the output {name} is {seen[identity]}; "
                                 "give --output another prefix")
            seen[identity] = f"the same file as the output {name}"
    except OSError as e:
        raise StudyError(f"cannot write the results: {e}") from None


def _point_list(text: str) -> List[int]:
    try:
        return [int(t) for t in text.split(",") if t.strip()]
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a list of point numbers") from None


def _pair_item(text: str) -> Tuple[int, int]:
    """A --pair item P,Q: two point numbers."""
    parts = text.split(",")
    try:
        first, second = (int(t) for t in parts)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not a pair of point numbers P,Q") from None
    return first, second


def _limit_item(text: str) -> Tuple[Optional[int], float]:
    """A --limit item: (None, L) for L, (P, L) for P=L."""
    point, _, value = text.rpartition("=")
    try:
        number = None if not _ else int(point)
        limit = float(value)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is neither a limit L nor P=L") from None
    if not math.isfinite(limit):
        raise argparse.ArgumentTypeError(f"{text!r}: the limit must be a finite number")
    return number, limit


def _limits(items: Sequence[Tuple[Optional[int], float]]
            ) -> Tuple[Optional[float], Dict[int, float]]:
    """The --limit items: the limit for every point (or None) and the limits
    by point number."""
    common = [v for p, v in items if p is None]
    if len(common) > 1:
        raise StudyError("--limit: one limit for every point is given more than once "
                         f"({common[0]:g} and {common[1]:g})")
    each = {}
    for p, v in items:
        if p is not None:
            if p in each:
                raise StudyError(f"--limit: point {p} has two limits ({each[p]:g} and {v:g})")
            each[p] = v
    return (common[0] if common else None), each


def _correlate_item(text: str) -> Tuple[Tuple[str, str], float]:
    """A --correlate item A,B=RHO: the two factors as given and RHO."""
    pair, equals, value = text.rpartition("=")
    names = pair.split(",")
    try:
        if not equals or len(names) != 2 or not all(n.strip() for n in names):
            raise ValueError
        rho = float(value)
    except ValueError:
        raise argparse.ArgumentTypeError(f"{text!r} is not A,B=RHO, two factors and their "
                                         "rank correlation") from None
    return (names[0].strip(), names[1].strip()), rho


def _correlations(items: Sequence[Tuple[Tuple[str, str], float]]) -> Dict[Tuple[str, str], float]:
    given = {}
    for pair, rho in items:
        if pair in given:
            raise StudyError(f"--correlate {pair[0]},{pair[1]}: the pair is given twice "
                             f"({given[pair]:g} and {rho:g})")
        given[pair] = rho
    return given


def target_statements(result: StudyResult, most: int) -> List[str]:
    """The console's word on the target error: met, at how many samples; or
    not, a warning naming what was not within it."""
    if result.target_error is None:
        return []
    e, reached = result.target_error, result.target_error_reached
    if result.target_error_met:
        return [f"target error {e:g} met at {result.samples} samples (of {most} at most): the "
                f"largest relative half-width of a 95 % interval of a probability of exceeding "
                f"is {reached:.3g}, of {result.target_error_worst}"]
    why = (f"{result.target_error_worst} exceeds its limit in none of them" if
           not math.isfinite(reached) else f"the 95 % interval of the probability of "
           f"exceeding of {result.target_error_worst} is within {reached:.3g} of it")
    return [f"settle.study: warning: target error {e:g} not met in {result.samples} samples "
            f"(--samples, the most): {why}"]


def main(argv: Optional[Sequence[str]] = None) -> int:
    parser = argparse.ArgumentParser(
        prog="python3 -m settle.study",
        description="Monte Carlo study of one deck: per settlement point the mean, standard "
                    "deviation, 5th, 50th and 95th percentiles of the total settlement and the "
                    "probability of exceeding a limit.",
        epilog="TARGET is compressibility:N, unit-weight:N|all, load:ID|N|all, and with --time "
               "cv:N|all (c_v of soil layer N) or ch:N|all (c_h of drain set N); DISTRIBUTION "
               "of a scale factor is normal(MEAN,SD) (refused when a factor would be zero or "
               "negative with a probability above 1e-6), lognormal(MEAN,SD) (the factor's own "
               "mean and SD), lognormal-cov(MEAN,COV), uniform(LOW,HIGH), truncnormal(MEAN,SD) "
               "(cut to factors above 0) or truncnormal(MEAN,SD,LO,HI), triangular(LO,MODE,HI) "
               "or beta(ALPHA,BETA,LO,HI).")
    parser.add_argument("deck", help="the input deck")
    parser.add_argument("--vary", action="append", default=[], metavar="TARGET=DISTRIBUTION",
                        help="a scale factor and its distribution, e.g. "
                             "'compressibility:2=lognormal(1,0.2)' (repeatable; no default: at "
                             "least one)")
    parser.add_argument("--samples", type=int, default=1000, metavar="N",
                        help=f"the number of samples (1000 by default; more than {MAX_SAMPLES} "
                             "only with --force); with --target-error, the most")
    parser.add_argument("--sampling", choices=SAMPLINGS, default="mc",
                        help="how the factors are drawn: mc, a stream per sample; lhs, a Latin "
                             f"hypercube of the whole study (at most {MAX_LHS_SAMPLES} "
                             "samples); sobol, a scrambled Sobol' sequence (N a power of two) "
                             "(mc by default)")
    parser.add_argument("--target-error", type=float, metavar="E",
                        help="samples until the 95 %% interval of every probability of "
                             "exceeding a limit is within E of the probability (its half-width "
                             "over the probability, e.g. 0.1 for 10 %%), checked after 1, 2, 4, "
                             "8, ... blocks of 250 samples (sobol: at 256, 512, ... samples) "
                             "and at --samples, the most; a probability no sample exceeds never "
                             "meets it, so give P=L limits for the points that matter. Not with "
                             "lhs. Not met by --samples: a warning, status 0 (none by default: "
                             "--samples samples)")
    parser.add_argument("--correlate", type=_correlate_item, action="append", default=[],
                        metavar="A,B=RHO",
                        help="the rank (Spearman) correlation RHO of factors A and B, each "
                             "its number (1 up, in the order of --vary) or its TARGET:WHICH, "
                             "e.g. load:T1,load:T2=0.5; joined by a Gaussian copula, the "
                             "normals correlated 2 sin(pi RHO / 6); with lhs or sobol only the "
                             "first factor of each correlated set keeps its strata "
                             "(repeatable; none by default: independent factors)")
    parser.add_argument("--force", action="store_true",
                        help=f"runs a study of more than {MAX_SAMPLES} samples, which takes "
                             "hours or days (off by default)")
    parser.add_argument("--seed", type=int, default=0, metavar="S",
                        help="the seed of the samples' streams (0 by default)")
    parser.add_argument("--limit", type=_limit_item, action="append", default=[],
                        metavar="L|P=L",
                        help="the settlement limit, in the deck's settlement unit (in. or mm): "
                             "L for every point, P=L for point P (repeatable; a P=L item "
                             "overrides L for its point; none by default: no probability of "
                             "exceeding)")
    parser.add_argument("--points", type=_point_list, metavar="P,Q,...",
                        help="the settlement points of the histogram (all by default)")
    parser.add_argument("--pair", type=_pair_item, action="append", default=[], metavar="P,Q",
                        help="two settlement points whose differential settlement and angular "
                             "distortion are studied (repeatable; none by default)")
    parser.add_argument("--differential-limit", type=float, metavar="VALUE",
                        help="the differential settlement limit of the pairs, in the deck's "
                             "settlement unit (none by default)")
    parser.add_argument("--distortion-limit", metavar="1/N",
                        help="the angular distortion limit of the pairs, e.g. 1/300: the "
                             "differential settlement over the plan distance between the "
                             "points, both in the length unit (none by default)")
    parser.add_argument("--samples-out", metavar="FILE.csv",
                        help="writes each sample's factors and studied settlements to this "
                             "CSV file (none by default)")
    parser.add_argument("--output", metavar="PREFIX",
                        help="writes PREFIX.csv, PREFIX.json, PREFIX.svg and PREFIX-exceedance.svg, "
                             "PREFIX-tornado.svg, PREFIX-convergence.svg "
                             "(default: the deck's name with -study)")
    parser.add_argument("--workers", type=int, metavar="W",
                        help="local worker processes (all cores by default; no more than "
                             "the batches)")
    parser.add_argument("--scheduler", metavar="tcp://HOST:PORT|local",
                        help="run the samples on this Dask scheduler's workers, or with local "
                             "on a Dask cluster of --workers processes the study starts, "
                             "listening on 127.0.0.1 only (none by default: local processes)")
    parser.add_argument("--dashboard", metavar="HOST:PORT",
                        help="with --scheduler local, the Dask dashboard's address, e.g. "
                             "127.0.0.1:8787 (none by default)")
    parser.add_argument("--time", type=float, metavar="T",
                        help="studies the settlement at time T (in the consolidation file's "
                             "time unit) instead of the total; needs --consolidation (none by default: the "
                             "total settlement)")
    parser.add_argument("--consolidation", metavar="FILE",
                        help="the consolidation file of the deck, for --time (none by default)")
    parser.add_argument("--sobol-indices", type=int, metavar="N",
                        help="also estimates each factor's Sobol' first-order and total index "
                             "of every point's settlement, with 95 %% intervals, from N base "
                             "samples (N (k + 2) settlements for k factors, run in this "
                             "process), to PREFIX-sobol.csv, PREFIX.json and the tornado chart; "
                             "independent factors only (none by default)")
    parser.add_argument("--reliability", choices=RELIABILITY_METHODS,
                        help="also the small probability of each point with a --limit (of "
                             "--points, if given) exceeding it: form, by the first-order "
                             "reliability method (beta, Phi(-beta) and the design point); is, "
                             "that and importance sampling about the design point; to "
                             "PREFIX-reliability.csv and PREFIX.json; independent factors only "
                             "(none by default)")
    parser.add_argument("--reliability-samples", type=int, metavar="N",
                        help="the importance samples of --reliability is (10000 by default)")
    args = parser.parse_args(argv)

    try:
        if args.samples < 1:
            raise StudyError("--samples must be at least 1")
        if args.samples > MAX_SAMPLES and not args.force:
            raise StudyError(f"--samples {args.samples} is more than {MAX_SAMPLES}; "
                             "give --force to run a study that large")
        if args.workers is not None and args.workers < 1:
            raise StudyError("--workers must be at least 1")
        check_sampling(args.sampling, args.samples)
        limit = _limits(args.limit)
        if args.dashboard is not None and args.scheduler != "local":
            raise StudyError("--dashboard goes with --scheduler local")
        if (args.time is None) != (args.consolidation is None):
            raise StudyError("--time and --consolidation go together: the settlement at a "
                             "time needs the consolidation file")
        variations = [parse_variation(v) for v in args.vary]
        problem = settle.read_deck(args.deck)
        data = None
        if args.consolidation is not None:
            data = settle.read_consolidation(args.consolidation, problem)
            for line in data.warnings:
                print(line, file=sys.stderr)
        if args.points:
            missing = [n for n in args.points if n not in [p.number for p in problem.points]]
            if missing:
                raise StudyError(f"--points: the deck has no settlement point {missing[0]}")
        prefix = args.output or os.path.splitext(os.path.basename(args.deck))[0] + "-study"
        outputs = [prefix + ".csv", prefix + ".json"] + [prefix + f + ".svg" for f in FIGURES]
        outputs += ([prefix + "-sobol.csv"] if args.sobol_indices is not None else []) + (
            [prefix + "-reliability.csv"] if args.reliability is not None else [])
        check_outputs(args.deck, outputs + ([] if args.samples_out is None else
                                            [args.samples_out]), args.consolidation)
        common, each = limit
        if each:
            limit = {p.number: common for p in problem.points} if common is not None else {}
            limit.update(each)
            point_limits(problem, limit)
        else:
            limit = common
        if not variations:
            raise StudyError("nothing varies: give at least one --vary TARGET=DISTRIBUTION")
        check_sobol_request(args.sobol_indices, args.correlate)
        check_reliability_request(args.reliability, args.reliability_samples,
                                  point_limits(problem, limit), args.points, args.correlate,
                                  [p.number for p in problem.points])
        result = run_study(problem, variations, args.samples, args.seed, limit, args.workers,
                           args.scheduler, progress=sys.stderr, consolidation=data,
                           at_time=args.time, samples_out=args.samples_out,
                           dashboard_address=args.dashboard, sampling=args.sampling,
                           pairs=args.pair, differential_limit=args.differential_limit,
                           distortion_limit=args.distortion_limit,
                           target_error=args.target_error,
                           correlation=_correlations(args.correlate))
        sobol = None if args.sobol_indices is None else sobol_indices(
            problem, variations, args.sobol_indices, args.seed, data, args.time)
        found = None if args.reliability is None else reliability(
            problem, variations, point_limits(problem, limit), args.reliability,
            args.reliability_samples or IS_SAMPLES, args.seed, data, args.time, args.points)
    except settle.ConsolidationError as e:
        # The file's times give way to --time: a rule of the times is its.
        if e.record == "times" and args.time is not None:
            print(f"settle.study: --time {args.time:g}: {e.message}", file=sys.stderr)
        else:
            print(e.diagnostic, file=sys.stderr)
        return 1
    except settle.DeckError as e:
        print(e.diagnostic, file=sys.stderr)
        return 1
    except StudyError as e:
        print(f"settle.study: {e}", file=sys.stderr)
        return 1

    try:
        figures = figure_texts(result, args.points)
        extra, files = {}, []
        if sobol is not None:
            figures["-tornado"] = tornado_figure(result, args.points, sobol)
            extra["sobol"] = sobol_summary(sobol)
            files.append(sobol_csv_text(sobol))
        if found is not None:
            extra["reliability"] = reliability_summary(found, variations, args.reliability)
            files.append(reliability_csv_text(found, variations))
        json_out = json.dumps({**summary(result), **extra}, indent=2) + "\n" if extra else \
            json_text(result)
        write_files(zip(outputs, [csv_text(result).encode(), json_out.encode()]
                        + [figures[f].encode() for f in FIGURES] + [f.encode() for f in files]))
    except OSError as e:
        print(f"settle.study: cannot write the results: {e}", file=sys.stderr)
        return 1
    for line in result.statements():
        print(line)
    for line in target_statements(result, args.samples):
        print(line, file=sys.stderr if line.startswith("settle.study: warning") else sys.stdout)
    for line in [] if sobol is None else sobol_warnings(sobol):
        print(f"settle.study: warning: {line}", file=sys.stderr)
    for line in [] if sobol is None else sobol_statements(sobol, args.points):
        print(line)
    for r in found or []:
        for line in r.warnings:
            print(f"settle.study: warning: {line}", file=sys.stderr)
    for line in [] if found is None else reliability_statements(
            found, variations, problem.settlement_unit, result.when):
        print(line)
    print(f"{result.samples} samples on {result.engine} in {result.seconds:.1f} s; "
          f"wrote {prefix}.csv, {prefix}.json, " + ", ".join(outputs[2:]))
    return 0


if __name__ == "__main__":
    # settle.sensitivity and settle.reliability import this module by its
    # name: let them find this one, with its StudyError and StudyPlan, not a
    # second copy.
    sys.modules.setdefault("settle.study", sys.modules[__name__])
    sys.exit(main())
