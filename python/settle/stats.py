"""Streaming statistics of the total settlements of a study.

Batches of samples are folded in the order of their first sample, whatever
order the workers finish them in, so that every statistic depends only on
the seed and the sample count:

- mean and standard deviation: per point, the batch means and sums of
  squared deviations in double precision, merged batch by batch (Chan's
  pairwise update); the standard deviation is the sample one (N - 1);
- probability of exceeding the limit: the count of totals above it over N;
- percentiles: exact while the totals of all samples fit a fixed budget
  (N times the point count up to EXACT_VALUES, kept as float32 and read with
  linear interpolation between order statistics, numpy's default); beyond
  it, a logarithmic histogram per point whose bins are (1 +- ALPHA) wide
  relative to their values, so that a percentile is within a relative
  ALPHA of the exact one and the memory does not grow with N.

Each statistic comes with a standard error and a 95 % confidence interval:

- the mean: the normal approximation, mean +- Z95 s / sqrt(N) with the
  sample standard deviation s;
- a percentile q: the distribution-free interval between two order
  statistics, X(l) to X(u), the ranks l < u (1 to N) chosen from the
  binomial distribution of the number of samples below the true percentile,
  B(N, q): l the highest rank with P(B <= l - 1) <= 0.025, u the lowest with
  P(B <= u - 1) >= 0.975, so that the interval covers the percentile with a
  probability of at least 0.95 whatever the distribution. A study too small
  for a rank at one end (fewer than 6 samples for the median, 72 for the
  lower end of the 5th percentile and the upper end of the 95th) has no
  bound there (None). Its standard error is the interval's width over
  2 Z95 (None without both ends);
- the probability of exceeding a limit, k of N: Wilson's score interval,
  which stays inside [0, 1] and is never [0, 0] (with no exceedance its upper
  end is Z95**2 / (N + Z95**2)); its standard error is sqrt(p (1 - p) / N).
"""

from __future__ import annotations

import math
from typing import Dict, List, Optional, Sequence, Tuple, Union

import numpy as np

EXACT_VALUES = 8_000_000
ALPHA = 1e-4
PERCENTILES = (5.0, 50.0, 95.0)
# The two-sided 95 % point of the standard normal distribution.
Z95 = 1.959963984540054
_TAIL = 0.025


def wilson_interval(k: int, n: int, z: float = Z95) -> Tuple[float, float]:
    """Wilson's score interval of a probability seen k times in n trials."""
    if n < 1:
        return 0.0, 1.0
    p = k / n
    z2 = z * z
    centre = (p + z2 / (2 * n)) / (1 + z2 / n)
    half = z / (1 + z2 / n) * math.sqrt(p * (1 - p) / n + z2 / (4 * n * n))
    # With none or all of the trials, the ends in closed form.
    low = 0.0 if k <= 0 else n / (n + z2) if k >= n else max(0.0, centre - half)
    high = 1.0 if k >= n else z2 / (n + z2) if k <= 0 else min(1.0, centre + half)
    return low, high


def binomial_cdf(n: int, q: float) -> Tuple[int, np.ndarray]:
    """(k0, c): c[j] = P(B <= k0 + j) for B of the binomial distribution B(n, q),
    over the ranks where it is neither 0 nor 1 to double precision (a window
    of 12 standard deviations and more either side of the mean)."""
    sd = math.sqrt(n * q * (1 - q))
    k0 = max(0, int(math.floor(n * q - 12 * sd - 12)))
    k1 = min(n, int(math.ceil(n * q + 12 * sd + 12)))
    k = np.arange(k0, k1 + 1, dtype=np.float64)
    first = (math.lgamma(n + 1) - math.lgamma(k0 + 1) - math.lgamma(n - k0 + 1)
             + k0 * math.log(q) + (n - k0) * math.log1p(-q))
    # log P(B = k + 1) - log P(B = k) = log((n - k) q / ((k + 1) (1 - q))).
    steps = np.log((n - k[:-1]) / (k[:-1] + 1)) + math.log(q) - math.log1p(-q)
    logs = first + np.concatenate(([0.0], np.cumsum(steps)))
    return k0, np.cumsum(np.exp(logs))


def order_statistic_ranks(n: int, q: float) -> Tuple[Optional[int], Optional[int]]:
    """The ranks (1 to n) of the order statistics bounding the 95 % interval
    of the q-quantile (0 < q < 1) of n samples; None at an end the sample is
    too small for."""
    if n < 1:
        return None, None
    k0, c = binomial_cdf(n, q)
    # The rank l with P(B <= l - 1) <= 0.025 highest; u with P(B <= u - 1)
    # >= 0.975 lowest.
    below = np.nonzero(c <= _TAIL)[0]
    low = int(k0 + below[-1]) + 1 if below.size else (k0 if k0 > 0 else None)
    above = np.nonzero(c >= 1 - _TAIL)[0]
    high = int(k0 + above[0]) + 1 if above.size else None
    if high is not None and high > n:
        high = None
    return low, high


def _counted(keys: np.ndarray) -> Tuple[np.ndarray, np.ndarray]:
    """The distinct keys, ascending, and how often each comes: counted in
    place over their range where it is narrow, sorted otherwise."""
    low, high = int(keys.min()), int(keys.max())
    if high - low > 4 * keys.size + 1024:
        return np.unique(keys, return_counts=True)
    counts = np.bincount(keys - low)
    present = np.nonzero(counts)[0]
    return present + low, counts[present]


class LogHistogram:
    """Counts of values in bins whose width is a fixed fraction of their
    value; zero (and values within 1e-30 of it) in a bin of its own, negative
    values mirrored. Merging counts is exact, so the order of batches does
    not matter to it."""

    _TINY = 1e-30
    # The bins and counts of batches held before they are merged into the
    # counts (a batch's bins are mostly those of the others).
    _HELD = 1 << 20

    def __init__(self, points: int, alpha: float = ALPHA):
        self.gamma = (1.0 + alpha) / (1.0 - alpha)
        self.log_gamma = math.log(self.gamma)
        self.points = points
        self.positive: List[Dict[int, int]] = [dict() for _ in range(points)]
        self.negative: List[Dict[int, int]] = [dict() for _ in range(points)]
        self.zero = np.zeros(points, dtype=np.int64)
        self.held: List[Tuple[Dict[int, int], List[np.ndarray], List[np.ndarray]]] = []
        self.held_size = 0

    def add(self, values: np.ndarray) -> None:
        x = np.ascontiguousarray(values.T, dtype=np.float64)  # [point, sample]
        small = np.abs(x) <= self._TINY
        self.zero += small.sum(axis=1)
        with np.errstate(divide="ignore"):
            bins = np.ceil(np.log(np.abs(x)) / self.log_gamma)
        for p in range(self.points):
            v, kept = x[p], ~small[p]
            for sign, store in ((1.0, self.positive[p]), (-1.0, self.negative[p])):
                chosen = (sign * v > 0) & kept
                keys = (bins[p] if chosen.all() else bins[p][chosen]).astype(np.int64)
                if keys.size == 0:
                    continue
                self.held.append((store,) + _counted(keys))
                self.held_size += self.held[-1][1].size
        if self.held_size > self._HELD:
            self._merge()

    def _merge(self) -> None:
        """Adds the held bins and counts to the counts."""
        by_store: Dict[int, Tuple[Dict[int, int], List[np.ndarray], List[np.ndarray]]] = {}
        for store, keys, counts in self.held:
            entry = by_store.setdefault(id(store), (store, [], []))
            entry[1].append(keys)
            entry[2].append(counts)
        for store, keys, counts in by_store.values():
            merged, where = np.unique(np.concatenate(keys), return_inverse=True)
            sums = np.bincount(where, weights=np.concatenate(counts)).astype(np.int64)
            for k, c in zip(merged.tolist(), sums.tolist()):
                store[k] = store.get(k, 0) + c
        self.held, self.held_size = [], 0

    def _value(self, key: int) -> float:
        return 2.0 * self.gamma ** key / (self.gamma + 1.0)

    def _ordered(self, p: int):
        """(value, count) from the lowest value up."""
        if self.held:
            self._merge()
        for k in sorted(self.negative[p], reverse=True):
            yield -self._value(k), self.negative[p][k]
        if self.zero[p]:
            yield 0.0, int(self.zero[p])
        for k in sorted(self.positive[p]):
            yield self._value(k), self.positive[p][k]

    def quantile(self, p: int, q: float, n: int) -> float:
        return self.order_statistic(p, q * (n - 1))

    def order_statistic(self, p: int, rank: float) -> float:
        """The value of the bin holding the sample of this rank (0 the
        least)."""
        seen = 0
        for value, count in self._ordered(p):
            seen += count
            if seen > rank:
                return value
        return value

    def histogram(self, p: int, edges: np.ndarray) -> np.ndarray:
        counts = np.zeros(len(edges) - 1, dtype=np.int64)
        for value, count in self._ordered(p):
            i = int(np.searchsorted(edges, value, side="right")) - 1
            counts[min(max(i, 0), len(counts) - 1)] += count
        return counts


class StudyStatistics:
    """Per-point statistics of N samples, folded batch by batch."""

    def __init__(self, samples: int, points: int,
                 limit: Union[None, float, Sequence[Optional[float]]],
                 exact_values: int = EXACT_VALUES, extendable: bool = False):
        """`limit`: one limit for every point, or one per point (None for a
        point without one), or None. `extendable`, for a study that may stop
        before `samples` (see stop): the totals are kept while they fit the
        budget, whatever `samples` is, and go to the histogram once they do
        not, so that the statistics of the samples folded are those of a
        study of that many samples."""
        self.samples = samples
        self.points = points
        self.limit = limit
        if limit is None or np.ndim(limit) == 0:
            each = [limit] * points
        else:
            each = list(limit)
            if len(each) != points:
                raise ValueError(f"{len(each)} limits for {points} points")
        # NaN for a point without a limit: no total exceeds it.
        self.limits = np.array([math.nan if v is None else float(v) for v in each])
        self.limited = ~np.isnan(self.limits)
        self.n = 0
        self.mean = np.zeros(points)
        self.m2 = np.zeros(points)
        self.minimum = np.full(points, np.inf)
        self.maximum = np.full(points, -np.inf)
        self.exceeding = np.zeros(points, dtype=np.int64)
        rows = samples if samples * points <= exact_values else (
            exact_values // points if extendable else 0)
        self.exact = rows > 0
        self.values = np.empty((rows, points), dtype=np.float32) if self.exact else None
        self.sketch = None if self.exact else LogHistogram(points)

    def add(self, start: int, totals: np.ndarray, block: Optional[int] = None) -> None:
        """Folds the totals [sample, point] of the batch beginning at sample
        `start`; batches must come in the order of their starts. With
        `block`, the mean and standard deviation merge the batch block by
        block of that many samples (the last may be short), to the same
        digits as a batch per block; the other statistics do not depend on
        the blocks."""
        if start != self.n:
            raise ValueError(f"batch at sample {start} folded after {self.n} samples")
        nb = totals.shape[0]
        if nb == 0:
            return
        x = totals.astype(np.float64)
        step = nb if block is None else block
        for a in range(0, nb, step):
            part = x[a:a + step]
            n_b = part.shape[0]
            mean_b = part.mean(axis=0)
            m2_b = ((part - mean_b) ** 2).sum(axis=0)
            n = self.n + n_b
            delta = mean_b - self.mean
            self.mean = self.mean + delta * (n_b / n)
            self.m2 = self.m2 + m2_b + delta * delta * (self.n * n_b / n)
            self.n = n
        self.minimum = np.minimum(self.minimum, x.min(axis=0))
        self.maximum = np.maximum(self.maximum, x.max(axis=0))
        if self.limited.any():
            self.exceeding += (x > self.limits).sum(axis=0)
        if self.exact and start + nb > self.values.shape[0]:
            # More totals than the budget holds: the histogram takes them all,
            # with the same counts as had it taken them batch by batch.
            self.sketch = LogHistogram(self.points)
            self.sketch.add(self.values[:start])
            self.exact, self.values = False, None
        if self.exact:
            self.values[start:start + nb] = totals
        else:
            self.sketch.add(totals)

    def stop(self) -> None:
        """Ends the statistics at the samples folded so far: they are then
        those of a study of that many samples."""
        self.samples = self.n
        if self.exact:
            self.values = self.values[:self.n]

    @property
    def std(self) -> np.ndarray:
        if self.n < 2:
            return np.zeros(self.points)
        return np.sqrt(self.m2 / (self.n - 1))

    def percentiles(self) -> np.ndarray:
        """[point, (5th, 50th, 95th)]."""
        if self.points == 0 or self.n == 0:
            return np.zeros((self.points, len(PERCENTILES)))
        if self.exact:
            return np.percentile(self.values[:self.n].astype(np.float64), PERCENTILES, axis=0).T
        return np.array([[self.sketch.quantile(p, q / 100.0, self.n) for q in PERCENTILES]
                         for p in range(self.points)])

    def exceedance(self) -> Optional[np.ndarray]:
        """The fraction of samples above each point's limit (NaN for a point
        without one), or None when no point has a limit."""
        if not self.limited.any():
            return None
        return np.where(self.limited, self.exceeding / max(self.n, 1), math.nan)

    def mean_interval(self) -> Tuple[np.ndarray, np.ndarray, np.ndarray]:
        """(standard error, low, high) of each point's mean."""
        se = self.std / math.sqrt(max(self.n, 1))
        return se, self.mean - Z95 * se, self.mean + Z95 * se

    def order_statistic(self, p: int, rank: int) -> float:
        """Point p's total of this rank, 1 the least (within the relative
        ALPHA beyond the exact budget)."""
        if self.exact:
            column = self.values[:self.n, p]
            return float(np.partition(column, rank - 1)[rank - 1])
        return self.sketch.order_statistic(p, rank - 1)

    def percentile_intervals(self) -> List[List[Tuple[Optional[float], Optional[float]]]]:
        """[point][percentile] (low, high) of the 95 % interval of each of
        PERCENTILES, None at an end the study is too small for."""
        ranks = [order_statistic_ranks(self.n, q / 100.0) for q in PERCENTILES]
        return [[tuple(None if r is None else self.order_statistic(p, r) for r in pair)
                 for pair in ranks] for p in range(self.points)]

    def exceedance_intervals(self) -> List[Optional[Tuple[float, float, float]]]:
        """Per point (standard error, low, high) of the probability of
        exceeding its limit: Wilson's interval; None without a limit."""
        out = []
        for p in range(self.points):
            if not self.limited[p]:
                out.append(None)
                continue
            k, n = int(self.exceeding[p]), max(self.n, 1)
            share = k / n
            out.append((math.sqrt(share * (1 - share) / n),) + wilson_interval(k, n))
        return out

    def histogram(self, p: int, bins: int = 40):
        """(edges, counts) of point p's totals between their least and
        greatest values."""
        low, high = float(self.minimum[p]), float(self.maximum[p])
        if not high > low:
            low, high = low - 0.5, high + 0.5
        edges = np.linspace(low, high, bins + 1)
        if self.exact:
            counts, _ = np.histogram(self.values[:self.n, p], bins=edges)
            return edges, counts
        return edges, self.sketch.histogram(p, edges)

    @property
    def method(self) -> str:
        if self.exact:
            return "exact: linear interpolation between the order statistics of all samples"
        return (f"logarithmic histogram: within a relative {ALPHA:g} of the exact percentile "
                f"({self.samples} samples of {self.points} points exceed the "
                f"{EXACT_VALUES} totals kept exactly)")
