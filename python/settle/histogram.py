"""The SVG histogram of a study: one panel per chosen settlement point, the
count of samples per settlement bin on round axes, the mean and the 5th,
50th and 95th percentiles as grey lines, the point's limit as a red dashed
line (an arrow at the edge with its value when it lies far beyond the
samples), and beside it the values, the probability of exceeding the limit
and their 95 % intervals."""

from __future__ import annotations

from typing import List, Optional, Sequence

from . import plot
from .plot import LINE, text, text_width

LEFT, PLOT_RIGHT, INFO = 64, 474, 494
PLOT_H = 130
# A limit further beyond the samples than this share of their range is shown
# as an arrow at the edge rather than widening the axis to it.
NEAR_LIMIT = 0.5


def _g(value: Optional[float]) -> str:
    return "?" if value is None else f"{value:.4g}"


def _info(panel: dict, unit: str) -> List[str]:
    lo, hi = panel.get("mean_interval", (None, None))
    lines = [f"mean {_g(panel['mean'])} {unit}"]
    if lo is not None and hi is not None:
        lines.append(f"  95 %: {_g(lo)} to {_g(hi)}")
    for name, v, ci in zip(("5 %", "50 %", "95 %"), panel["percentiles"],
                           panel.get("percentile_intervals", [(None, None)] * 3)):
        lines.append(f"{name} {_g(v)} ({_g(ci[0])} to {_g(ci[1])})")
    if panel.get("limit") is not None:
        lines.append(f"P(S > {_g(panel['limit'])} {unit}) {_g(panel.get('p_exceed'))}")
        ci = panel.get("p_interval", (None, None))
        lines.append(f"  95 %: {_g(ci[0])} to {_g(ci[1])}")
        if panel.get("exceeding") is not None:
            lines.append(f"  {panel['exceeding']} of {panel['samples']} samples")
    return lines


def _panel(panel: dict, unit: str, y0: float) -> (List[str], float):
    """One point's panel from y0 down: its SVG lines and its height."""
    out = [text(LEFT, y0 + 13, f"Point {panel['point']}", size=12)]
    edges, counts = panel["edges"], panel["counts"]
    data_low, data_high = float(edges[0]), float(edges[-1])
    limit = panel.get("limit")
    low, high = data_low, data_high
    span = high - low or 1.0
    distant = None  # -1 or +1: the limit far beyond the left or right edge
    if limit is not None:
        if data_low - NEAR_LIMIT * span <= limit <= data_high + NEAR_LIMIT * span:
            low, high = min(low, limit), max(high, limit)
        else:
            distant = -1 if limit < data_low else 1
    low, high = plot.axis_range(low, high)
    xticks, xdec = plot.nice_ticks(low, high)
    width = PLOT_RIGHT - LEFT

    def x_of(v):
        return LEFT + (float(v) - low) / (high - low) * width

    # The markers' labels in rows above the plot.
    labels = [("mean", panel["mean"], plot.MARK)]
    labels += [(n, v, plot.MARK) for n, v in zip(("5 %", "50 %", "95 %"), panel["percentiles"])]
    if limit is not None:
        if distant is None:
            labels.append((f"limit {_g(limit)}", limit, plot.LIMIT))
        else:
            name = (f"limit {_g(limit)} \u2192" if distant > 0 else f"\u2190 limit {_g(limit)}")
            labels.append((name, low if distant < 0 else high, plot.LIMIT))
    placed = plot.stagger([x_of(v) for _, v, _ in labels],
                          [text_width(n) for n, _, _ in labels], LEFT - 40, INFO - 8)
    rows = 1 + max(r for _, r in placed)
    top = y0 + 22 + rows * LINE
    base = top + PLOT_H

    peak = max(int(counts.max()) if len(counts) else 0, 1)
    y_high = max(plot.axis_range(0, peak)[1], 1)
    yticks, _ = plot.nice_ticks(0, y_high, 5)
    yticks = [t for t in yticks if t == int(t)] or [0.0, float(y_high)]

    def y_of(c):
        return base - PLOT_H * float(c) / y_high

    for t in yticks:
        out.append(f'<line x1="{LEFT}" y1="{y_of(t):.2f}" x2="{PLOT_RIGHT}" y2="{y_of(t):.2f}" '
                   'stroke="#e4e4e4"/>')
        out.append(text(LEFT - 6, y_of(t) + 4, f"{int(t)}", "end"))
    for k, c in enumerate(counts):
        if c == 0:
            continue
        x1, x2 = x_of(edges[k]), x_of(edges[k + 1])
        out.append(f'<rect x="{x1:.2f}" y="{y_of(c):.2f}" width="{max(x2 - x1, 0.5):.2f}" '
                   f'height="{base - y_of(c):.2f}" fill="{plot.BAR}" stroke="white" '
                   'stroke-width="0.5"/>')
    out.append(f'<line x1="{LEFT}" y1="{base}" x2="{PLOT_RIGHT}" y2="{base}" stroke="black"/>')
    out.append(f'<line x1="{LEFT}" y1="{top}" x2="{LEFT}" y2="{base}" stroke="black"/>')
    for t in xticks:
        out.append(f'<line x1="{x_of(t):.2f}" y1="{base}" x2="{x_of(t):.2f}" y2="{base + 4}" '
                   'stroke="black"/>')
        out.append(text(x_of(t), base + 16, plot.tick_text(t, xdec), "middle"))
    bin_width = data_high - data_low
    bins = max(len(counts), 1)
    out.append(text((LEFT + PLOT_RIGHT) / 2, base + 32, f"settlement ({unit})", "middle"))
    out.append(text(18, (top + base) / 2,
                    f"samples per bin of {bin_width / bins:.3g} {unit}", "middle",
                    extra=f' transform="rotate(-90 18 {(top + base) / 2:.2f})"'))

    for (name, value, colour), (centre, row) in zip(labels, placed):
        y_label = top - 5 - row * LINE
        is_limit = colour == plot.LIMIT
        if not is_limit or distant is None:
            x = x_of(value)
            dash = ' stroke-dasharray="5,3" stroke-width="1.5"' if is_limit else ""
            out.append(f'<line x1="{x:.2f}" y1="{y_label + 3:.2f}" x2="{x:.2f}" y2="{base}" '
                       f'stroke="{colour}"{dash}/>')
        else:
            x = PLOT_RIGHT if distant > 0 else LEFT
            tip = x + 6 * distant
            mid = top + PLOT_H / 2
            out.append(f'<line x1="{x - 30 * distant:.2f}" y1="{mid:.2f}" x2="{tip:.2f}" '
                       f'y2="{mid:.2f}" stroke="{colour}" stroke-width="1.5"/>')
            out.append(f'<polygon points="{tip + 4 * distant:.2f},{mid:.2f} {tip:.2f},'
                       f'{mid - 4:.2f} {tip:.2f},{mid + 4:.2f}" fill="{colour}"/>')
        out.append(text(centre, y_label, name, "middle", fill=colour))

    y = top + 4
    for line in _info(panel, unit):
        out.append(text(INFO, y + 8, plot.shortened(line, plot.WIDTH - INFO - 8)))
        y += LINE
    return out, max(base + 44, y + 8) - y0


def histogram_svg(panels: Sequence[dict], unit: str, title: str, notes: Sequence[str]) -> str:
    """The SVG text of the panels (per point: point, edges, counts, mean,
    percentiles, and optionally mean_interval, percentile_intervals, limit,
    p_exceed, p_interval, exceeding, samples) under the title and notes."""
    body, y = plot.header(title, notes)
    for panel in panels:
        lines, height = _panel(panel, unit, y)
        body += lines
        y += height
    return plot.document(y + 4, body)

