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
"""

from __future__ import annotations

import math
from typing import Dict, List, Optional

import numpy as np

EXACT_VALUES = 8_000_000
ALPHA = 1e-4
PERCENTILES = (5.0, 50.0, 95.0)


class LogHistogram:
    """Counts of values in bins whose width is a fixed fraction of their
    value; zero (and values within 1e-30 of it) in a bin of its own, negative
    values mirrored. Merging counts is exact, so the order of batches does
    not matter to it."""

    _TINY = 1e-30

    def __init__(self, points: int, alpha: float = ALPHA):
        self.gamma = (1.0 + alpha) / (1.0 - alpha)
        self.log_gamma = math.log(self.gamma)
        self.points = points
        self.positive: List[Dict[int, int]] = [dict() for _ in range(points)]
        self.negative: List[Dict[int, int]] = [dict() for _ in range(points)]
        self.zero = np.zeros(points, dtype=np.int64)

    def add(self, values: np.ndarray) -> None:
        for p in range(self.points):
            v = values[:, p].astype(np.float64)
            small = np.abs(v) <= self._TINY
            self.zero[p] += int(small.sum())
            for sign, store in ((1.0, self.positive[p]), (-1.0, self.negative[p])):
                part = v[(sign * v > 0) & ~small] * sign
                if part.size == 0:
                    continue
                keys, counts = np.unique(
                    np.ceil(np.log(part) / self.log_gamma).astype(np.int64), return_counts=True)
                for k, c in zip(keys.tolist(), counts.tolist()):
                    store[k] = store.get(k, 0) + c

    def _value(self, key: int) -> float:
        return 2.0 * self.gamma ** key / (self.gamma + 1.0)

    def _ordered(self, p: int):
        """(value, count) from the lowest value up."""
        for k in sorted(self.negative[p], reverse=True):
            yield -self._value(k), self.negative[p][k]
        if self.zero[p]:
            yield 0.0, int(self.zero[p])
        for k in sorted(self.positive[p]):
            yield self._value(k), self.positive[p][k]

    def quantile(self, p: int, q: float, n: int) -> float:
        rank = q * (n - 1)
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

    def __init__(self, samples: int, points: int, limit: Optional[float],
                 exact_values: int = EXACT_VALUES):
        self.samples = samples
        self.points = points
        self.limit = limit
        self.n = 0
        self.mean = np.zeros(points)
        self.m2 = np.zeros(points)
        self.minimum = np.full(points, np.inf)
        self.maximum = np.full(points, -np.inf)
        self.exceeding = np.zeros(points, dtype=np.int64)
        self.exact = samples * points <= exact_values
        self.values = np.empty((samples, points), dtype=np.float32) if self.exact else None
        self.sketch = None if self.exact else LogHistogram(points)

    def add(self, start: int, totals: np.ndarray) -> None:
        """Folds the totals [sample, point] of the batch beginning at sample
        `start`; batches must come in the order of their starts."""
        if start != self.n:
            raise ValueError(f"batch at sample {start} folded after {self.n} samples")
        nb = totals.shape[0]
        if nb == 0:
            return
        x = totals.astype(np.float64)
        mean_b = x.mean(axis=0)
        m2_b = ((x - mean_b) ** 2).sum(axis=0)
        n = self.n + nb
        delta = mean_b - self.mean
        self.mean = self.mean + delta * (nb / n)
        self.m2 = self.m2 + m2_b + delta * delta * (self.n * nb / n)
        self.n = n
        self.minimum = np.minimum(self.minimum, x.min(axis=0))
        self.maximum = np.maximum(self.maximum, x.max(axis=0))
        if self.limit is not None:
            self.exceeding += (x > self.limit).sum(axis=0)
        if self.exact:
            self.values[start:start + nb] = totals
        else:
            self.sketch.add(totals)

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
        if self.limit is None:
            return None
        return self.exceeding / max(self.n, 1)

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
