"""The settlement map's DXF drawing read back by ezdxf (Debian's
python3-ezdxf): every example deck's file reads as Release 12, audits with
no errors and nothing to fix, holds the map's layers, each deck's loaded
areas, spread areas and settlement points where the deck puts them, with
the totals the library computes, and contour lines at round levels."""

import math
import os
import pathlib
import subprocess

import pytest

import settle
from conftest import EXAMPLES, ROOT

ezdxf = pytest.importorskip(
    "ezdxf", reason="ezdxf is not installed (Debian's python3-ezdxf): the map's DXF files "
    "were not read back; .ci/run installs it when it runs as root")

LAYERS = {"0", "CONTOURS", "LOADED-AREAS", "SPREAD-AREAS", "SETTLEMENT-POINTS",
          "SPAN-DISTORTION", "LARGEST-SETTLEMENT", "POINT-PAIR", "SECTIONS"}


def _map_program():
    path = os.environ.get("SETTLE_MAP_PROGRAM") or str(ROOT / "build" / "settlement-map")
    if not os.access(path, os.X_OK):
        pytest.skip(f"the map program {path} is not built")
    return path


@pytest.fixture(scope="module")
def drawings(tmp_path_factory):
    """Each example deck's DXF map, read by ezdxf, with the deck and its
    computed totals."""
    program = _map_program()
    folder = tmp_path_factory.mktemp("dxf")
    out = {}
    for deck in EXAMPLES:
        name = folder / (deck.stem + ".dxf")
        done = subprocess.run([program, str(deck), "--grid", "41", "-o", str(name)],
                              capture_output=True, env=dict(os.environ, SOURCE_DATE_EPOCH="0"))
        assert done.returncode == 0, done.stderr.decode("latin-1")
        out[deck.stem] = (ezdxf.readfile(name), settle.read_deck(deck),
                          settle.compute_deck(deck).total_settlement, name)
    return out


def _is_round_step(step):
    """1, 2, 2.5 or 5 times a power of ten."""
    power = 10.0 ** math.floor(math.log10(step))
    return any(math.isclose(step, m * power, rel_tol=1e-9) for m in (1, 2, 2.5, 5, 10))


@pytest.mark.parametrize("stem", [d.stem for d in EXAMPLES])
def test_every_example_reads_back_and_audits_clean(drawings, stem):
    doc, _, _, name = drawings[stem]
    assert doc.dxfversion == "AC1009"
    auditor = doc.audit()
    assert not auditor.has_errors, [e.message for e in auditor.errors]
    assert not auditor.fixes, [f.message for f in auditor.fixes]
    assert LAYERS <= {layer.dxf.name for layer in doc.layers}
    assert doc.layers.get("SPREAD-AREAS").dxf.linetype == "DASHED"
    # CR LF line ends, as AutoCAD writes them.
    data = name.read_bytes()
    assert data.count(b"\n") == data.count(b"\r\n") > 0
    assert data.endswith(b"  0\r\nEOF\r\n")


@pytest.mark.parametrize("stem", [d.stem for d in EXAMPLES])
def test_areas_and_points_are_the_decks(drawings, stem):
    doc, problem, totals, _ = drawings[stem]
    msp = doc.modelspace()
    circles = [a for a in problem.areas if a.shape == 2]
    rectangles = [a for a in problem.areas if a.shape == 1]
    drawn = msp.query('CIRCLE[layer=="LOADED-AREAS"]')
    assert len(drawn) == len(circles)
    for area, circle in zip(circles, drawn):
        assert tuple(circle.dxf.center) == pytest.approx((area.x, area.y, 0.0), abs=1e-6)
        assert circle.dxf.radius == pytest.approx(area.x_length / 2.0, abs=1e-6)
    outlines = msp.query('POLYLINE[layer=="LOADED-AREAS"]')
    assert len(outlines) == len(rectangles)
    for area, outline in zip(rectangles, outlines):
        corners = [v.dxf.location for v in outline.vertices]
        assert outline.is_closed and len(corners) == 4
        # A rectangle about its centre with its sides XLEN (turned by the
        # slope) and YLEN.
        cx = sum(c.x for c in corners) / 4.0
        cy = sum(c.y for c in corners) / 4.0
        assert (cx, cy) == pytest.approx((area.x, area.y), abs=1e-5)
        side = corners[1] - corners[0]
        assert side.magnitude == pytest.approx(area.x_length, abs=1e-5)
        assert (corners[2] - corners[1]).magnitude == pytest.approx(area.y_length, abs=1e-5)
        assert math.atan2(side.y, side.x) == pytest.approx(math.atan(area.slope), abs=1e-6)
    spread = msp.query('POLYLINE[layer=="SPREAD-AREAS"]')
    assert len(spread) == len(problem.spread_areas)
    for area, outline in zip(problem.spread_areas, spread):
        xs = [v.dxf.location.x for v in outline.vertices]
        ys = [v.dxf.location.y for v in outline.vertices]
        assert (min(xs), max(xs)) == pytest.approx(
            (area.x - area.x_length / 2, area.x + area.x_length / 2), abs=1e-5)
        assert (min(ys), max(ys)) == pytest.approx(
            (area.y - area.y_length / 2, area.y + area.y_length / 2), abs=1e-5)
    points = msp.query('POINT[layer=="SETTLEMENT-POINTS"]')
    assert len(points) == len(problem.points)
    labels = {t.dxf.text for t in msp.query('TEXT[layer=="SETTLEMENT-POINTS"]')}
    for point, total, drawn_point in zip(problem.points, totals, points):
        x, y, z = drawn_point.dxf.location
        assert (x, y) == pytest.approx((point.x, point.y), abs=1e-5)
        # Its total as the schedule prints it, to three decimals.
        assert z == pytest.approx(float(total), abs=0.0005 + 1e-9)
        assert any(label.startswith(f"{point.number}: ") for label in labels)


@pytest.mark.parametrize("stem", [d.stem for d in EXAMPLES])
def test_contours_lie_at_round_levels_within_the_extent(drawings, stem):
    doc = drawings[stem][0]
    lo, hi = doc.header["$EXTMIN"], doc.header["$EXTMAX"]
    levels = set()
    for line in doc.modelspace().query('POLYLINE[layer=="CONTOURS"]'):
        level = line.dxf.elevation.z
        levels.add(level)
        for v in line.vertices:
            x, y, z = v.dxf.location
            assert z == level
            assert lo[0] <= x <= hi[0] and lo[1] <= y <= hi[1]
        assert lo[2] <= level <= hi[2]
    assert levels, "no contour lines"
    ordered = sorted(levels)
    if len(ordered) > 1:
        steps = {round(b - a, 9) for a, b in zip(ordered, ordered[1:])}
        step = min(steps)
        assert _is_round_step(step)
        for level in ordered:
            assert level / step == pytest.approx(round(level / step), abs=1e-9)
