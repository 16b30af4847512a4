"""What the study's SVG figures share: round axis ticks, the width a text
takes, wrapping and shortening a text to a width, labels set in rows so that
none covers another, and the SVG document around a drawing."""

from __future__ import annotations

import math
from typing import List, Sequence, Tuple
from xml.sax.saxutils import escape

WIDTH = 720
FONT = 11
LINE = 14  # the height of a line of FONT text
BAR = "#4a7fb5"
BAND = "#c9d9ea"
LIMIT = "#c00000"
MARK = "#555555"


def nice_step(span: float, target: int = 6) -> float:
    """The 1, 2 or 5 times a power of ten that divides `span` into about
    `target` steps."""
    if not span > 0 or not math.isfinite(span):
        return 1.0
    raw = span / max(target, 1)
    power = 10.0 ** math.floor(math.log10(raw))
    for m in (1.0, 2.0, 5.0, 10.0):
        if m * power >= raw * (1 - 1e-9):
            return m * power
    return 10.0 * power


def step_decimals(step: float) -> int:
    """The decimals a tick of this step needs: 0 for 100, 1 for 0.5, 2 for 0.02."""
    return max(0, -int(math.floor(math.log10(step) + 1e-9)))


def nice_ticks(low: float, high: float, target: int = 6) -> Tuple[List[float], int]:
    """The multiples of a 1-2-5 step from `low` to `high` (both included when
    they are multiples) and the decimals of their labels."""
    if not high > low:
        low, high = low - 0.5, high + 0.5
    step = nice_step(high - low, target)
    first = math.ceil(low / step - 1e-9)
    last = math.floor(high / step + 1e-9)
    ticks = [round(k * step, 12) for k in range(first, last + 1)]
    return [0.0 if t == 0 else t for t in ticks], step_decimals(step)


def axis_range(low: float, high: float, target: int = 6) -> Tuple[float, float]:
    """low and high widened out to the 1-2-5 step's multiples around them."""
    if not high > low:
        low, high = low - 0.5, high + 0.5
    step = nice_step(high - low, target)
    return math.floor(low / step + 1e-9) * step, math.ceil(high / step - 1e-9) * step


def tick_text(value: float, decimals: int) -> str:
    text = f"{value:.{decimals}f}"
    return "0" if float(text) == 0 else text


def log_ticks(low: float, high: float) -> List[float]:
    """Powers of ten from `low` to `high` (0 < low < high), with 2 and 5
    between them when there are fewer than four decades."""
    first, last = math.floor(math.log10(low) + 1e-9), math.ceil(math.log10(high) - 1e-9)
    steps = (1.0, 2.0, 5.0) if last - first < 4 else (1.0,)
    out = [m * 10.0 ** e for e in range(first, last + 1) for m in steps]
    return [t for t in out if low * (1 - 1e-9) <= t <= high * (1 + 1e-9)]


def log_text(value: float) -> str:
    """A tick of a logarithmic axis: 0.01, 500, 1e-05, 2e+06."""
    if 1e-4 <= value < 1e6:
        return f"{value:.6g}"
    return f"{value:.0e}"


def text_width(text: str, size: float = FONT) -> float:
    """A generous estimate of the width of a sans-serif text, in pixels: the
    widest common faces (DejaVu Sans) stay within it."""
    w = 0.0
    for c in text:
        if c in " .,:;|!'il()[]":
            w += 0.36
        elif c.isdigit() or c.isupper() or c in "%=+<>#&mw~_":
            w += 0.74 if c in "MWmw%" else 0.66
        else:
            w += 0.62
    return w * size


def shortened(text: str, width: float, size: float = FONT) -> str:
    """The text, cut and ended with an ellipsis when it is wider than `width`."""
    if text_width(text, size) <= width:
        return text
    while text and text_width(text + "\u2026", size) > width:
        text = text[:-1]
    return text.rstrip() + "\u2026"


def wrapped(text: str, width: float, size: float = FONT, lines: int = 2) -> List[str]:
    """The text broken at spaces into lines no wider than `width`, at most
    `lines` of them, the last shortened when the words run on."""
    words = text.split()
    out: List[str] = []
    line = ""
    for k, word in enumerate(words):
        trial = word if not line else line + " " + word
        if text_width(trial, size) <= width or not line:
            line = trial
            continue
        out.append(line)
        line = word
        if len(out) == lines - 1:
            line = " ".join(words[k:])
            break
    if line:
        out.append(line)
    out = out[:lines]
    return [shortened(s, width, size) for s in out] or [""]


def stagger(centres: Sequence[float], widths: Sequence[float], left: float, right: float,
            gap: float = 4.0) -> List[Tuple[float, int]]:
    """Labels centred at `centres` put in rows so that no two of a row
    overlap: per label, its centre (moved to stay between left and right)
    and its row, 0 the first; a label takes the lowest row it fits."""
    rows: List[List[Tuple[float, float]]] = []
    out = []
    for c, w in zip(centres, widths):
        c = min(max(c, left + w / 2), right - w / 2)
        a, b = c - w / 2 - gap / 2, c + w / 2 + gap / 2
        for r, taken in enumerate(rows):
            if all(b <= x or a >= y for x, y in taken):
                taken.append((a, b))
                out.append((c, r))
                break
        else:
            rows.append([(a, b)])
            out.append((c, len(rows) - 1))
    return out


def text(x: float, y: float, content: str, anchor: str = "start", size: float = FONT,
         fill: str = "", extra: str = "") -> str:
    colour = f' fill="{fill}"' if fill else ""
    sized = "" if size == FONT else f' font-size="{size:g}"'
    return (f'<text x="{x:.2f}" y="{y:.2f}" text-anchor="{anchor}"{sized}{colour}{extra}>'
            f'{escape(content)}</text>')


def document(height: float, body: Sequence[str], width: float = WIDTH) -> str:
    """A self-contained SVG document of the drawing `body` on a white sheet."""
    height = math.ceil(height)
    head = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="{FONT}">',
            f'<rect width="{width}" height="{height}" fill="white"/>']
    return "\n".join(head + list(body) + ["</svg>"]) + "\n"


def title_lines(title: str, size: float = 14, width: float = WIDTH - 32) -> List[str]:
    return wrapped(" ".join(title.split()), width, size, lines=2)


def header(title: str, notes: Sequence[str], width: float = WIDTH) -> Tuple[List[str], float]:
    """The title (wrapped to two lines at most) and the notes under it (each
    wrapped to the sheet): the SVG lines and the height they take."""
    out = []
    y = 22.0
    for line in title_lines(title, 14, width - 32):
        out.append(text(width / 2, y, line, "middle", 14))
        y += 18
    for note in notes:
        for line in wrapped(note, width - 32, FONT, lines=4):
            out.append(text(16, y, line))
            y += LINE
    return out, y + 4


def study_notes(samples: int, seed: int, vary: Sequence[str], what: str) -> List[str]:
    """The lines under a figure's title: what is studied, N and the seed, and
    the factors varied (as --vary gives them)."""
    factors = "; ".join(vary) if vary else "none"
    return [f"{what}; N = {samples} samples, seed {seed}", f"factors varied: {factors}"]
