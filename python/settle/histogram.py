"""The SVG histogram of a study: one panel per chosen settlement point, the
count of samples per settlement bin, the 5th, 50th and 95th percentiles as
grey lines and the point's limit as a red dashed line."""

from __future__ import annotations

from typing import List, Optional
from xml.sax.saxutils import escape

WIDTH = 720
PANEL = 190
LEFT, RIGHT, TOP, BOTTOM = 64, 24, 34, 40


def _tick(value: float) -> str:
    return f"{value:.4g}"


def histogram_svg(panels: List[dict], limit: Optional[float], unit: str, samples: int,
                  title: str) -> str:
    """The SVG text; a panel's own "limit" (None for none) takes the place
    of `limit`, the one for every point."""
    height = 40 + PANEL * max(len(panels), 1)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{height}" '
           f'viewBox="0 0 {WIDTH} {height}" font-family="sans-serif" font-size="11">',
           f'<rect width="{WIDTH}" height="{height}" fill="white"/>',
           f'<text x="{WIDTH / 2}" y="22" text-anchor="middle" font-size="14">'
           f'{escape(title.strip())}: total settlement, {samples} samples</text>']
    plot_w = WIDTH - LEFT - RIGHT
    for i, panel in enumerate(panels):
        y0 = 40 + i * PANEL
        plot_h = PANEL - TOP - BOTTOM
        base = y0 + TOP + plot_h
        edges, counts = panel["edges"], panel["counts"]
        limit = panel.get("limit", limit)
        low, high = float(edges[0]), float(edges[-1])
        if limit is not None:
            low, high = min(low, limit), max(high, limit)
        span = high - low or 1.0

        def x_of(v):
            return LEFT + (float(v) - low) / span * plot_w

        peak = max(int(counts.max()) if len(counts) else 0, 1)
        out.append(f'<text x="{LEFT}" y="{y0 + 22}" font-size="12">Point {panel["point"]}: '
                   f'mean {_tick(panel["mean"])} {escape(unit)}</text>')
        for k, c in enumerate(counts):
            if c == 0:
                continue
            x1, x2 = x_of(edges[k]), x_of(edges[k + 1])
            h = plot_h * int(c) / peak
            out.append(f'<rect x="{x1:.2f}" y="{base - h:.2f}" width="{max(x2 - x1, 0.5):.2f}" '
                       f'height="{h:.2f}" fill="#4a7fb5" stroke="white" stroke-width="0.5"/>')
        out.append(f'<line x1="{LEFT}" y1="{base}" x2="{LEFT + plot_w}" y2="{base}" stroke="black"/>')
        out.append(f'<line x1="{LEFT}" y1="{y0 + TOP}" x2="{LEFT}" y2="{base}" stroke="black"/>')
        out.append(f'<text x="{LEFT - 6}" y="{y0 + TOP + 4}" text-anchor="end">{peak}</text>')
        out.append(f'<text x="{LEFT - 6}" y="{base}" text-anchor="end">0</text>')
        for v in (low, (low + high) / 2, high):
            out.append(f'<text x="{x_of(v):.2f}" y="{base + 16}" text-anchor="middle">{_tick(v)}</text>')
        out.append(f'<text x="{LEFT + plot_w / 2}" y="{base + 32}" text-anchor="middle">'
                   f'total settlement ({escape(unit)})</text>')
        for name, v in zip(("5%", "50%", "95%"), panel["percentiles"]):
            out.append(f'<line x1="{x_of(v):.2f}" y1="{y0 + TOP}" x2="{x_of(v):.2f}" y2="{base}" '
                       f'stroke="#555" stroke-width="1"/>')
            out.append(f'<text x="{x_of(v):.2f}" y="{y0 + TOP - 3}" text-anchor="middle" '
                       f'fill="#555">{name}</text>')
        if limit is not None:
            out.append(f'<line x1="{x_of(limit):.2f}" y1="{y0 + TOP - 12}" x2="{x_of(limit):.2f}" '
                       f'y2="{base}" stroke="red" stroke-width="1.5" stroke-dasharray="5,3"/>')
            out.append(f'<text x="{x_of(limit) + 4:.2f}" y="{y0 + TOP - 12}" fill="red">'
                       f'limit {_tick(limit)}</text>')
    out.append("</svg>\n")
    return "\n".join(out)
