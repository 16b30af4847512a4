"""The figures of a study, each a self-contained SVG page: the histogram
(PREFIX.svg), the exceedance curve P(S > s) on a logarithmic probability
axis with its 95 % Wilson band (PREFIX-exceedance.svg), the tornado chart
of the factors' Spearman rank correlations with the settlement, with
their Sobol' indices when the study has them (PREFIX-tornado.svg), and the
convergence of the mean and of P(exceed) with the number of samples, with
their 95 % intervals (PREFIX-convergence.svg)."""

from __future__ import annotations

import math
from typing import Dict, List, Optional, Sequence, Tuple

import numpy as np

from . import plot
from .histogram import histogram_svg
from .plot import LINE, text, text_width
from .stats import Z95, wilson_interval
from .trace import spearman

LEFT, RIGHT = 76, 696
PLOT_H = 150
CURVE_POINTS = 200
# The suffixes of the figures' files: PREFIX.svg, PREFIX-exceedance.svg, ...
FIGURES = ("", "-exceedance", "-tornado", "-convergence")


def _chosen(result, points: Optional[Sequence[int]]) -> List[int]:
    numbers = result.point_numbers
    return list(range(len(numbers))) if not points else [numbers.index(n) for n in points]


def _title(result) -> str:
    return result.problem.title[0].strip() or result.problem.name


def _notes(result, what: str) -> List[str]:
    return plot.study_notes(result.samples, result.seed, [str(v) for v in result.variations],
                            what + result.when)


def _limit(result, p: int) -> Optional[float]:
    v = float(result.statistics.limits[p])
    return None if math.isnan(v) else v


def histogram_figure(result, points: Optional[Sequence[int]] = None) -> str:
    s = result.statistics
    rows = result.table()
    panels = []
    for p in _chosen(result, points):
        edges, counts = s.histogram(p)
        row = rows[p]
        names = ("p05", "p50", "p95")
        panels.append({
            "point": row["point"], "edges": edges, "counts": counts, "mean": row["mean"],
            "mean_interval": (row["mean_lo95"], row["mean_hi95"]),
            "percentiles": [row[n] for n in names],
            "percentile_intervals": [(row[n + "_lo95"], row[n + "_hi95"]) for n in names],
            "limit": row["limit"], "p_exceed": row["p_exceed"],
            "p_interval": (row["p_exceed_lo95"], row["p_exceed_hi95"]),
            "exceeding": int(s.exceeding[p]) if row["limit"] is not None else None,
            "samples": s.n})
    unit = result.problem.settlement_unit
    return histogram_svg(panels, unit, _title(result),
                         _notes(result, f"settlement ({unit}) per sample"))


def _thinned(ticks: Sequence[Tuple[float, str]], vertical: bool) -> List[Tuple[float, str]]:
    """The ticks whose labels do not run into the one kept before them."""
    out: List[Tuple[float, str]] = []
    for pos, label in ticks:
        size = LINE if vertical else text_width(label)
        if out:
            last_pos, last = out[-1]
            last_size = LINE if vertical else text_width(last)
            if abs(pos - last_pos) < (size + last_size) / 2 + 6:
                continue
        out.append((pos, label))
    return out


def _frame(top: float, xt, yt, xlabel: str, ylabel: str) -> List[str]:
    """The axes of a plot from `top` down PLOT_H: ticks (pixel, label) of x
    and of y, grid lines at the y ticks, the axis names."""
    base = top + PLOT_H
    out = []
    for y, label in _thinned(sorted(yt, key=lambda t: -t[0]), True):
        out.append(f'<line x1="{LEFT}" y1="{y:.2f}" x2="{RIGHT}" y2="{y:.2f}" stroke="#e4e4e4"/>')
        out.append(text(LEFT - 6, y + 4, label, "end"))
    for x, label in _thinned(sorted(xt), False):
        out.append(f'<line x1="{x:.2f}" y1="{base}" x2="{x:.2f}" y2="{base + 4}" stroke="black"/>')
        out.append(text(x, base + 16, label, "middle"))
    out.append(f'<line x1="{LEFT}" y1="{base}" x2="{RIGHT}" y2="{base}" stroke="black"/>')
    out.append(f'<line x1="{LEFT}" y1="{top}" x2="{LEFT}" y2="{base}" stroke="black"/>')
    out.append(text((LEFT + RIGHT) / 2, base + 32, xlabel, "middle"))
    mid = top + PLOT_H / 2
    out.append(text(16, mid, plot.shortened(ylabel, PLOT_H), "middle",
                    extra=f' transform="rotate(-90 16 {mid:.2f})"'))
    return out


def _band(xs, lows, highs, colour=plot.BAND) -> str:
    pts = [f"{x:.2f},{y:.2f}" for x, y in zip(xs, highs)]
    pts += [f"{x:.2f},{y:.2f}" for x, y in zip(reversed(xs), reversed(lows))]
    return f'<polygon points="{" ".join(pts)}" fill="{colour}" stroke="none"/>'


def _path(xs, ys, colour: str, width: float = 1.5) -> str:
    d = " ".join(f"{'M' if i == 0 else 'L'}{x:.2f},{y:.2f}" for i, (x, y) in
                 enumerate(zip(xs, ys)))
    return f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{width:g}"/>'


def _heading(y0: float, words: str) -> str:
    return text(LEFT, y0 + 13, plot.shortened(words, plot.WIDTH - LEFT - 16), size=12)


def exceedance_counts(statistics, p: int, s: np.ndarray) -> np.ndarray:
    """The number of point p's samples above each settlement of `s`: exact
    from the kept totals, or to the bins of a fine histogram beyond them."""
    n = statistics.n
    if statistics.exact:
        ordered = np.sort(statistics.values[:n, p].astype(np.float64))
        return n - np.searchsorted(ordered, s, side="right")
    edges, counts = statistics.histogram(p, bins=4 * CURVE_POINTS)
    above = np.concatenate((np.cumsum(counts[::-1])[::-1], [0]))
    return above[np.clip(np.searchsorted(edges, s, side="left"), 0, len(above) - 1)]


def exceedance_figure(result, points: Optional[Sequence[int]] = None) -> str:
    s = result.statistics
    unit = result.problem.settlement_unit
    body, y = plot.header(_title(result), _notes(
        result, f"P(S > s): the share of samples settling more than s ({unit})"))
    n = max(s.n, 1)
    bottom = 10.0 ** math.floor(math.log10(0.5 / n))
    for p in _chosen(result, points):
        limit = _limit(result, p)
        heading = f"Point {result.point_numbers[p]}: P(S > s), 95 % Wilson band"
        if limit is not None:
            k = int(s.exceeding[p])
            lo, hi = wilson_interval(k, n)
            heading += (f"; P(S > {limit:.4g} {unit}) = {k / n:.4g} "
                        f"(95 %: {lo:.4g} to {hi:.4g})")
        body.append(_heading(y, heading))
        top = y + 24
        low, high = float(s.minimum[p]), float(s.maximum[p])
        if limit is not None and low - (high - low) <= limit <= high + (high - low):
            low, high = min(low, limit), max(high, limit)
        low, high = plot.axis_range(low, high)
        xticks, xdec = plot.nice_ticks(low, high)

        def x_of(v):
            return LEFT + (v - low) / (high - low) * (RIGHT - LEFT)

        def y_of(prob):
            prob = max(prob, bottom)
            return top + PLOT_H * math.log10(prob) / math.log10(bottom)

        body += _frame(top, [(x_of(t), plot.tick_text(t, xdec)) for t in xticks],
                       [(y_of(t), plot.log_text(t)) for t in plot.log_ticks(bottom, 1.0)],
                       f"settlement s ({unit})", "P(S > s)")
        grid = np.linspace(low, high, CURVE_POINTS + 1)
        counts = exceedance_counts(s, p, grid)
        bands = [wilson_interval(int(k), n) for k in counts]
        xs = [x_of(v) for v in grid]
        body.append(_band(xs, [y_of(b[0]) for b in bands], [y_of(b[1]) for b in bands]))
        drawn = [i for i, k in enumerate(counts) if k > 0]
        if drawn:
            body.append(_path([xs[i] for i in drawn], [y_of(counts[i] / n) for i in drawn],
                              plot.BAR))
        if limit is not None and low <= limit <= high:
            x = x_of(limit)
            body.append(f'<line x1="{x:.2f}" y1="{top}" x2="{x:.2f}" y2="{top + PLOT_H}" '
                        f'stroke="{plot.LIMIT}" stroke-width="1.5" stroke-dasharray="5,3"/>')
            body.append(f'<circle cx="{x:.2f}" cy="{y_of(int(s.exceeding[p]) / n):.2f}" r="3" '
                        f'fill="{plot.LIMIT}"/>')
        y = top + PLOT_H + 48
    return plot.document(y, body)


def sensitivities(result) -> Tuple[int, List[List[Optional[float]]]]:
    """(samples used, [point][factor] Spearman rank correlation of each
    factor with the point's settlement, None where either does not vary),
    from the first samples the study kept."""
    trace = result.trace
    if trace is None:
        return 0, [[None] * len(result.variations) for _ in result.point_numbers]
    m = trace.kept
    return m, [[spearman(trace.factors[:m, k], trace.values[:m, p])
                for k in range(len(result.variations))]
               for p in range(len(result.point_numbers))]


TORNADO_AXIS = (340, 600)  # the x of rho = -1 and of rho = +1
TORNADO_ROW = 22
# The height a factor's Sobol' indices add to its row.
SOBOL_ROW = 14


def tornado_figure(result, points: Optional[Sequence[int]] = None, sobol=None) -> str:
    """The tornado chart of the rank correlations; with `sobol` (the
    SobolIndices of settle.sensitivity), under each factor's bar its Sobol'
    indices on the same scale, the total (light) with the first-order (dark)
    inside it."""
    used, rho = sensitivities(result)
    what = (f"Spearman rank correlation of each factor with the settlement, of the first "
            f"{used} samples")
    if sobol is not None:
        what += (f"; Sobol' first-order S and total ST indices of N = {sobol.base} base "
                 f"samples ({sobol.evaluations} settlements)")
    body, y = plot.header(_title(result), _notes(result, what))
    a, b = TORNADO_AXIS
    zero = (a + b) / 2
    names = [str(v) for v in result.variations]
    height = TORNADO_ROW + (SOBOL_ROW if sobol is not None else 0)
    for p in _chosen(result, points):
        body.append(_heading(y, f"Point {result.point_numbers[p]}: rank correlation with "
                                f"its settlement{result.when}"
                                + ("" if sobol is None else ", and Sobol' indices")))
        top = y + 24
        order = sorted(range(len(names)), key=lambda k: -abs(rho[p][k] or 0.0))
        if not order:
            body.append(text(LEFT, top + 14, "nothing varies"))
        for row, k in enumerate(order):
            yc = top + row * height + TORNADO_ROW / 2
            if sobol is not None:
                body += _sobol_bars(sobol, p, k, yc + TORNADO_ROW / 2 + SOBOL_ROW / 2 - 3)
            body.append(text(a - 8, yc + 4, plot.shortened(names[k], a - 8 - 16), "end"))
            r = rho[p][k]
            if r is None:
                body.append(text(b + 12, yc + 4, "does not vary"))
                continue
            x = zero + r * (b - a) / 2
            body.append(f'<rect x="{min(x, zero):.2f}" y="{yc - 7:.2f}" '
                        f'width="{max(abs(x - zero), 0.5):.2f}" height="14" '
                        f'fill="{plot.BAR if r >= 0 else plot.LIMIT}"/>')
            body.append(text(b + 12, yc + 4, f"{r:+.3f}"))
        base = top + max(len(order), 1) * height
        body.append(f'<line x1="{zero}" y1="{top}" x2="{zero}" y2="{base}" stroke="black"/>')
        body.append(f'<line x1="{a}" y1="{base}" x2="{b}" y2="{base}" stroke="black"/>')
        for t in (-1.0, -0.5, 0.0, 0.5, 1.0):
            x = zero + t * (b - a) / 2
            body.append(f'<line x1="{x}" y1="{base}" x2="{x}" y2="{base + 4}" stroke="black"/>')
            body.append(text(x, base + 16, plot.tick_text(t, 1), "middle"))
        body.append(text(zero, base + 32, "Spearman rank correlation" if sobol is None else
                         "Spearman rank correlation; Sobol' indices 0 to 1", "middle"))
        y = base + 46
    return plot.document(y, body)


def _sobol_bars(sobol, p: int, k: int, yc: float) -> List[str]:
    """Factor k's Sobol' indices of point p as bars from the tornado's zero
    (an index of 1 as long as a rank correlation of 1) and their values."""
    a, b = TORNADO_AXIS
    zero = (a + b) / 2
    first, total = float(sobol.first[p, k]), float(sobol.total[p, k])
    if not (math.isfinite(first) and math.isfinite(total)):
        return [text(b + 12, yc + 4, "no variance", size=10)]
    out = []
    for value, tall, colour in ((total, 8, plot.BAND), (first, 4, plot.BAR)):
        width = min(max(value, 0.0), 1.0) * (b - a) / 2
        out.append(f'<rect x="{zero:.2f}" y="{yc - tall / 2:.2f}" width="{max(width, 0.5):.2f}" '
                   f'height="{tall}" fill="{colour}"/>')
    out.append(text(b + 12, yc + 4, f"S {first:.3f} ST {total:.3f}", size=10))
    return out


def _log_x(n_low: float, n_high: float):
    if not n_high > n_low:
        n_low = n_high / 10.0
    span = math.log10(n_high) - math.log10(n_low)

    def x_of(v):
        return LEFT + (math.log10(v) - math.log10(n_low)) / span * (RIGHT - LEFT)

    ticks = [(x_of(t), plot.log_text(t)) for t in plot.log_ticks(n_low, n_high)]
    return x_of, ticks


def _series(top: float, x_of, xticks, ns, centre, lows, highs, ylabel: str) -> List[str]:
    low, high = plot.axis_range(min(lows), max(highs), 5)
    yticks, ydec = plot.nice_ticks(low, high, 5)

    def y_of(v):
        return top + PLOT_H * (high - v) / (high - low)

    out = _frame(top, xticks, [(y_of(t), plot.tick_text(t, ydec)) for t in yticks],
                 "number of samples", ylabel)
    xs = [x_of(n) for n in ns]
    if len(xs) > 1:
        out.append(_band(xs, [y_of(v) for v in lows], [y_of(v) for v in highs]))
        out.append(_path(xs, [y_of(v) for v in centre], plot.BAR))
    for x, c, lo, hi in zip(xs, centre, lows, highs):
        out.append(f'<line x1="{x:.2f}" y1="{y_of(lo):.2f}" x2="{x:.2f}" y2="{y_of(hi):.2f}" '
                   f'stroke="{plot.MARK}" stroke-width="0.5"/>')
        out.append(f'<circle cx="{x:.2f}" cy="{y_of(c):.2f}" r="1.5" fill="{plot.BAR}"/>')
    return out


def convergence_figure(result, points: Optional[Sequence[int]] = None) -> str:
    unit = result.problem.settlement_unit
    body, y = plot.header(_title(result), _notes(
        result, "the mean and P(exceed) as the samples were folded, with 95 % intervals"))
    trace = result.trace
    ns = trace.n if trace is not None else []
    for p in _chosen(result, points):
        number = result.point_numbers[p]
        if not ns:
            body.append(_heading(y, f"Point {number}: no convergence record"))
            y += 30
            continue
        x_of, xticks = _log_x(float(ns[0]), float(ns[-1]))
        mean = [float(m[p]) for m in trace.mean]
        half = [Z95 * float(sd[p]) / math.sqrt(n) for sd, n in zip(trace.std, ns)]
        body.append(_heading(y, f"Point {number}: mean settlement{result.when} "
                                f"({unit}), 95 % interval"))
        body += _series(y + 24, x_of, xticks, ns, mean, [m - h for m, h in zip(mean, half)],
                        [m + h for m, h in zip(mean, half)], f"mean ({unit})")
        y += 24 + PLOT_H + 48
        limit = _limit(result, p)
        if limit is None:
            continue
        shares = [int(e[p]) / n for e, n in zip(trace.exceeding, ns)]
        bands = [wilson_interval(int(e[p]), n) for e, n in zip(trace.exceeding, ns)]
        body.append(_heading(y, f"Point {number}: P(S > {limit:.4g} {unit}), 95 % Wilson "
                                "interval"))
        body += _series(y + 24, x_of, xticks, ns, shares, [b[0] for b in bands],
                        [b[1] for b in bands], "P(exceed)")
        y += 24 + PLOT_H + 48
    return plot.document(y, body)


def figure_texts(result, points: Optional[Sequence[int]] = None) -> Dict[str, str]:
    """The figures' SVG texts by file suffix: "" (PREFIX.svg, the
    histogram), "-exceedance", "-tornado", "-convergence"."""
    return {"": histogram_figure(result, points),
            "-exceedance": exceedance_figure(result, points),
            "-tornado": tornado_figure(result, points),
            "-convergence": convergence_figure(result, points)}
