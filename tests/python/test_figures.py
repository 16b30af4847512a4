"""The study's figures: round ticks, rank correlations against their closed
forms, labels set apart, a distant limit drawn as an arrow, and every text
of every figure of every example clear of the others in a browser."""

import math
import os
import re
import shutil
import subprocess

import numpy as np
import pytest

import settle
from conftest import EXAMPLES
from settle import figures, plot, sensitivity, study as study_module
from settle.histogram import histogram_svg
from settle.stats import wilson_interval
from settle.study import parse_variation, run_study
from settle.trace import spearman


@pytest.mark.parametrize("low,high,ticks,decimals", [
    # The old histogram's range: round hundreds, not 268.5, 665.1, 1062.
    (268.5, 1062.0, [400.0, 600.0, 800.0, 1000.0], 0),
    # A sixth of the span is the least step: 0.73 / 6 = 0.12 takes 0.2, and
    # 0.0333 / 6 = 0.0056 takes 0.01.
    (0.0, 0.73, [0.0, 0.2, 0.4, 0.6], 1),
    (0.0123, 0.0456, [0.02, 0.03, 0.04], 2),
    (-12.0, 31.0, [-10.0, 0.0, 10.0, 20.0, 30.0], 0),
])
def test_ticks_are_round_steps_labelled_with_the_steps_decimals(low, high, ticks, decimals):
    got, d = plot.nice_ticks(low, high)
    assert got == pytest.approx(ticks) and d == decimals
    assert [plot.tick_text(t, d) for t in got[:2]] == [f"{t:.{decimals}f}" if t else "0"
                                                       for t in ticks[:2]]


def test_rank_correlation_meets_its_closed_forms():
    rng = np.random.default_rng(5)
    x = rng.normal(size=20000)
    assert spearman(x, np.exp(3 * x)) == pytest.approx(1.0)
    assert spearman(x, -x ** 3) == pytest.approx(-1.0)
    assert spearman(x, np.ones_like(x)) is None
    # Of a bivariate normal of correlation r: (6 / pi) asin(r / 2).
    r = 0.6
    y = r * x + math.sqrt(1 - r * r) * rng.normal(size=x.size)
    assert spearman(x, y) == pytest.approx(6 / math.pi * math.asin(r / 2), abs=0.02)
    # Ties take their mean rank: the ranks of (1, 2, 2, 3) are 1, 2.5, 2.5, 4.
    assert spearman(np.array([1, 2, 2, 3]), np.array([1.0, 2.5, 2.5, 4.0])) == pytest.approx(1)


def test_labels_at_one_place_go_to_rows_of_their_own():
    widths = [30.0, 24.0, 30.0, 40.0]
    placed = plot.stagger([100.0, 101.0, 103.0, 300.0], widths, 0.0, 400.0)
    assert [r for _, r in placed] == [0, 1, 2, 0]
    # A label near an edge is moved inside it.
    (centre, _), = plot.stagger([2.0], [40.0], 0.0, 400.0)
    assert centre == 20.0


def test_a_distant_limit_is_an_arrow_and_leaves_the_histogram_its_range():
    edges = np.linspace(300.0, 500.0, 41)
    counts = np.arange(40)
    panel = {"point": 1, "edges": edges, "counts": counts, "mean": 400.0,
             "percentiles": [320.0, 400.0, 480.0], "limit": 5000.0}
    svg = histogram_svg([panel], "mm", "T" * 300, ["N = 40"])
    ticks = [float(t) for t in re.findall(r'text-anchor="middle">(\d+)</text>', svg)]
    assert ticks and max(ticks) <= 500 and min(ticks) >= 300
    assert "limit 5000 \u2192" in svg and "<polygon" in svg
    # The long title is cut to the sheet, with an ellipsis.
    assert "\u2026" in svg
    near = histogram_svg([dict(panel, limit=550.0)], "mm", "T", [])
    assert "limit 550<" in near and "<polygon" not in near


def example_study(deck):
    problem = settle.read_deck(deck)
    totals = settle.compute(problem).total_settlement
    # Odd points a limit near their deterministic settlement, even ones a
    # limit far beyond it.
    limits = {p.number: float(t) * (1.0 if p.number % 2 else 100.0)
              for p, t in zip(problem.points, totals)}
    variations = ["compressibility:all=lognormal(1,0.2)", "unit-weight:all=uniform(0.95,1.05)",
                  "load:all=normal(1,0.05)"]
    return run_study(problem, [parse_variation(v) for v in variations], 300, seed=4,
                     limit=limits, workers=1)


def browser():
    return shutil.which("chromium") or shutil.which("chromium-browser")


def rendered_boxes(svgs, folder):
    """The box of every <text> of each SVG as headless Chromium sets it:
    [drawing] -> [(left, top, right, bottom, text)]."""
    page = ['<!DOCTYPE html><html><body style="margin:0">']
    page += [f'<div class="drawing">{svg}</div>' for svg in svgs]
    page.append("""<script>
const out = [];
document.querySelectorAll('div.drawing').forEach((d, n) => {
  const sheet = d.querySelector('svg').getBoundingClientRect();
  for (const t of d.querySelectorAll('svg text')) {
    const b = t.getBoundingClientRect();
    out.push([n, b.left - sheet.left, b.top - sheet.top, b.right - sheet.left,
              b.bottom - sheet.top, t.textContent].join('\\t'));
  }
});
const pre = document.createElement('pre');
pre.id = 'boxes';
pre.textContent = out.join('\\n');
document.body.appendChild(pre);
</script></body></html>""")
    (folder / "boxes.html").write_text("\n".join(page), encoding="utf-8")
    command = ["timeout", "120", browser(), "--headless", "--disable-gpu", "--no-first-run",
               "--disable-background-networking", "--disable-component-update",
               "--disable-sync", f"--user-data-dir={folder / 'profile'}", "--dump-dom",
               f"file://{folder / 'boxes.html'}"]
    if os.geteuid() == 0:
        command.insert(3, "--no-sandbox")
    done = subprocess.run(command, capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    dom = done.stdout
    inside = dom[dom.index('<pre id="boxes">') + len('<pre id="boxes">'):dom.index("</pre>")]
    boxes = [[] for _ in svgs]
    for line in inside.splitlines():
        n, *numbers, content = line.split("\t")
        boxes[int(n)].append(tuple(float(v) for v in numbers) + (content,))
    return boxes


def test_no_text_of_any_figure_overlaps_another_in_the_browser(tmp_path):
    if browser() is None:
        pytest.skip("no Chromium found (chromium or chromium-browser on PATH): the figures "
                    "were not rendered")
    names, svgs = [], []
    for deck in EXAMPLES:
        result = example_study(deck)
        for suffix, svg in figures.figure_texts(result).items():
            names.append(f"{deck.stem}{suffix}.svg")
            svgs.append(svg)
        # The tornado chart with the Sobol' indices beside the rank
        # correlations, of the same factors.
        sobol = sensitivity.sobol_indices(result.problem, result.variations, 64, seed=4)
        names.append(f"{deck.stem}-tornado-sobol.svg")
        svgs.append(figures.tornado_figure(result, sobol=sobol))
    boxes = rendered_boxes(svgs, tmp_path)
    for name, svg, texts in zip(names, svgs, boxes):
        width, height = (float(v) for v in re.search(r'width="(\d+)" height="(\d+)"',
                                                       svg).groups())
        assert len(texts) == svg.count("<text ") > 0, name
        for left, top, right, bottom, content in texts:
            assert right > left, (name, content)
            assert left >= 0 and top >= 0 and right <= width and bottom <= height, \
                (name, content, left, top, right, bottom)
        for i, a in enumerate(texts):
            for b in texts[i + 1:]:
                clear = (a[2] <= b[0] + 0.01 or b[2] <= a[0] + 0.01 or
                         a[3] <= b[1] + 0.01 or b[3] <= a[1] + 0.01)
                assert clear, (name, a[4], b[4])


def test_figures_show_the_studys_values_and_inputs(tmp_path):
    deck = next(d for d in EXAMPLES if d.stem == "tank-on-soft-clay")
    prefix = tmp_path / "tank"
    assert study_module.main([str(deck), "--vary", "compressibility:2=lognormal(1,0.2)",
                              "--samples", "400", "--seed", "3", "--limit", "450",
                              "--points", "1", "--workers", "1", "--output", str(prefix)]) == 0
    rows = {int(r.split(",")[0]): r.split(",") for r in
            (tmp_path / "tank.csv").read_text().splitlines()[1:]}
    hist = (tmp_path / "tank.svg").read_text()
    assert "N = 400 samples, seed 3" in hist
    assert "compressibility:2=lognormal(1,0.2)" in hist
    k = round(float(rows[1][6]) * 400)
    assert f"{k} of 400 samples" in hist
    low, high = wilson_interval(k, 400)
    assert f"95 %: {low:.4g} to {high:.4g}" in hist
    for suffix in ("exceedance", "tornado", "convergence"):
        assert (tmp_path / f"tank-{suffix}.svg").read_text().startswith("<svg")
    # One factor: the settlement rises with it, a rank correlation near 1.
    rho = re.findall(r">([+-]\d\.\d{3})</text>", (tmp_path / "tank-tornado.svg").read_text())
    assert len(rho) == 1 and float(rho[0]) > 0.95
