"""What a study keeps, as it folds its batches, for its convergence and
sensitivity figures: the running mean, standard deviation and count of
exceedances of every point at the ends of the batches (every batch while
they are few, then about one in each GROWTH-fold of the sample count), and
the factors and studied settlements of the first SENSITIVITY_SAMPLES
samples, whose rank correlations are the sensitivities. Both depend only on
the seed and the sample count."""

from __future__ import annotations

from typing import List, Optional

import numpy as np

SENSITIVITY_SAMPLES = 20_000
GROWTH = 1.05


class StudyTrace:
    def __init__(self, samples: int, points: int, factors: int):
        self.samples = samples
        self.kept = min(samples, SENSITIVITY_SAMPLES)
        self.factors = np.empty((self.kept, factors))
        self.values = np.empty((self.kept, points))
        self.n: List[int] = []
        self.mean: List[np.ndarray] = []
        self.std: List[np.ndarray] = []
        self.exceeding: List[np.ndarray] = []
        self._next = 0.0

    def wants_factors(self, start: int) -> bool:
        return start < self.kept

    def keep(self, start: int, values: np.ndarray, factors: Optional[np.ndarray]) -> None:
        """Keeps the batch beginning at `start` while it is among the first
        samples (`factors` [sample, factor] of it, or of its first part)."""
        stop = min(start + values.shape[0], self.kept)
        if stop <= start:
            return
        self.values[start:stop] = values[:stop - start]
        self.factors[start:stop] = factors[:stop - start]

    def record(self, statistics) -> None:
        """Records the statistics folded so far at the end of a batch."""
        n = statistics.n
        if n < self._next and n < self.samples:
            return
        self._next = n * GROWTH
        self.n.append(n)
        self.mean.append(statistics.mean.copy())
        self.std.append(statistics.std.copy())
        self.exceeding.append(statistics.exceeding.copy())

    def stop(self, statistics) -> None:
        """Ends the trace at the samples folded so far (a study that met its
        target error): it is then that of a study of that many samples."""
        self.samples = statistics.n
        self.kept = min(self.kept, self.samples)
        self.factors, self.values = self.factors[:self.kept], self.values[:self.kept]
        if not self.n or self.n[-1] != self.samples:
            self.record(statistics)


def ranks(x: np.ndarray) -> np.ndarray:
    """The ranks 1..n of the values, ties given their mean rank."""
    order = np.argsort(x, kind="stable")
    sorted_x = x[order]
    first = np.concatenate(([True], sorted_x[1:] != sorted_x[:-1]))
    group = np.cumsum(first) - 1
    starts = np.nonzero(first)[0]
    ends = np.append(starts[1:], len(x))
    mean_rank = (starts + ends + 1) / 2.0
    out = np.empty(len(x))
    out[order] = mean_rank[group]
    return out


def spearman(x: np.ndarray, y: np.ndarray) -> Optional[float]:
    """Spearman's rank correlation of x and y: the correlation of their
    ranks; None when either does not vary."""
    rx, ry = ranks(np.asarray(x, dtype=np.float64)), ranks(np.asarray(y, dtype=np.float64))
    rx -= rx.mean()
    ry -= ry.mean()
    sxx, syy = float(rx @ rx), float(ry @ ry)
    if sxx <= 0 or syy <= 0:
        return None
    return max(-1.0, min(1.0, float(rx @ ry) / (sxx * syy) ** 0.5))
