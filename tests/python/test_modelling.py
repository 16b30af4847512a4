"""The modelling aids: an embankment with side slopes as stacked loaded
rectangles, checked against the elastic solution of a trapezoidal strip
load (Osterberg's), and a compressibility curve from Cc, Cr, e0 and the
preconsolidation pressure, checked against points worked by hand and the
textbook settlement formula. The tables of the guide (docs/deck.md) are
the numbers asserted here."""

import math
import re

import numpy as np
import pytest

import settle
from conftest import ROOT

GUIDE = (ROOT / "docs" / "deck.md").read_text(encoding="utf-8")


def guide_deck(title):
    """The deck of the guide whose first line is `title`."""
    for body in re.findall(r"```deck\n(.*?)```", GUIDE, re.S):
        if body.startswith(title + "\n"):
            return settle.parse_deck(body, name="guide")
    raise AssertionError(f"no deck titled {title!r} in docs/deck.md")


# --- The elastic solution of a trapezoidal strip load (plane strain) ---------


def osterberg(a, b, z):
    """Osterberg's influence value under the end of the crest of a half
    embankment: the crest of width b runs from the point, the slope falls to
    0 over a beyond it."""
    alpha2 = math.atan(b / z)
    alpha1 = math.atan((a + b) / z) - alpha2
    return ((a + b) / a * (alpha1 + alpha2) - b / a * alpha2) / math.pi


def trapezoid_centre(q, crest, a, z):
    return 2.0 * q * osterberg(a, crest / 2.0, z)


def trapezoid_toe(q, crest, a, z):
    # The whole fill seen from its toe: a half embankment of crest a + crest,
    # less the wedge q (1 - x / a) that the rising slope leaves unloaded.
    return q * (osterberg(a, a + crest, z) - osterberg(a, 0.0, z))


def uniform_strip(q, x1, x2, z):
    """A uniform strip load q from x1 to x2, at depth z below x = 0."""
    def f(x):
        t = math.atan(x / z)
        return t + math.sin(t) * math.cos(t)
    return q / math.pi * (f(x2) - f(x1))


def line_load_integral(load, x1, x2, z, n=20000):
    """The stress of a strip load of any shape by the line-load solution
    2 p z**3 / (pi (x**2 + z**2)**2), by the midpoint rule."""
    x = x1 + (np.arange(n) + 0.5) * (x2 - x1) / n
    return float(np.sum(load(x) * 2 * z**3 / (np.pi * (x**2 + z**2) ** 2)) * (x2 - x1) / n)


CREST, SLOPE, HEIGHT, WEIGHT = 12.0, 2.0, 4.0, 20.0  # m, H:V, m, KN/M**3
Q, A = WEIGHT * HEIGHT, SLOPE * HEIGHT  # 80 KPA, 8 M
BASE = CREST + 2 * A  # 28 M
LONG = 1000.0
DEPTHS = (2.0, 5.0, 10.0, 20.0)
BOUNDS = (1.0, 2.0, 3.5, 5.0, 7.5, 10.0, 15.0, 20.0)  # layer bottoms: samples at DEPTHS

# The guide's table: the closed form in KPA, then the departure of the
# program's stress from it, in % of g H, for each number of steps; centre
# at the four depths, then the toe.
CLOSED_FORM = (79.64, 75.96, 64.08, 43.30, 6.23, 14.07, 21.76, 25.03)
DEPARTURES = {
    1: (+0.33, +3.37, +10.53, +14.66, +42.21, +32.29, +21.96, +14.02),
    2: (+0.22, +2.18, +6.13, +7.76, +18.22, +13.76, +10.20, +6.94),
    4: (+0.13, +1.24, +3.29, +3.98, +7.65, +6.33, +4.93, +3.45),
    8: (+0.07, +0.66, +1.70, +2.02, +3.44, +3.04, +2.43, +1.72),
}
ROUNDING = 0.006  # the table's two decimals, rounded


def long_embankment(steps):
    problem = settle.Problem(title=("LONG EMBANKMENT", ""), unit_system=2, spread_method=1)
    problem.layers = [settle.Layer(k + 1, d, 18.0, 1) for k, d in enumerate(BOUNDS)]
    problem.compressibilities = [settle.Compressibility(1, "CLAY", slope=5.0)]
    problem.points = [settle.Point(1, 0.0, 0.0), settle.Point(2, 0.0, BASE / 2)]
    problem.areas = settle.embankment_areas(
        crest_width=CREST, side_slope=SLOPE, height=HEIGHT, unit_weight=WEIGHT,
        length=LONG, unit_system=2, steps=steps)
    return problem


def test_closed_form_is_the_integral_of_the_line_load():
    def trapezoid(x):  # toe at x = 0
        return Q * np.clip(np.minimum(x, BASE - x) / A, 0.0, 1.0)
    for z in DEPTHS:
        centre = line_load_integral(lambda x: trapezoid(x + BASE / 2), -BASE / 2, BASE / 2, z)
        toe = line_load_integral(trapezoid, 0.0, BASE, z)
        assert trapezoid_centre(Q, CREST, A, z) == pytest.approx(centre, rel=1e-6)
        assert trapezoid_toe(Q, CREST, A, z) == pytest.approx(toe, rel=1e-6)
    assert osterberg(A, CREST / 2, 1e-9) == pytest.approx(0.5)  # each half gives q / 2


def test_stacked_rectangles_approach_the_trapezoid_as_in_the_guide():
    exact = [trapezoid_centre(Q, CREST, A, z) for z in DEPTHS] + \
            [trapezoid_toe(Q, CREST, A, z) for z in DEPTHS]
    assert exact == pytest.approx(CLOSED_FORM, abs=0.005 + 1e-9)
    previous = None
    for steps, table in DEPARTURES.items():
        results = settle.compute(long_embankment(steps))
        samples = [int(np.flatnonzero(results.sample_depth == z)[0]) for z in DEPTHS]
        program = [float(results.stress_increase[p, k]) for p in (0, 1) for k in samples]
        # The program is the elastic solution of the staircase of uniform
        # strips (each rectangle's influence truncated to five decimals).
        widths = [a.y_length for a in long_embankment(steps).areas]
        for value, (x0, z) in zip(program, [(0.0, z) for z in DEPTHS] +
                                  [(BASE / 2, z) for z in DEPTHS]):
            staircase = sum(uniform_strip(Q / steps, -w / 2 - x0, w / 2 - x0, z) for w in widths)
            assert value == pytest.approx(staircase, abs=1e-4 * Q)
        departures = [100 * (p - e) / Q for p, e in zip(program, exact)]
        assert departures == pytest.approx(table, abs=ROUNDING), steps
        assert all(d > 0 for d in departures)  # the staircase never falls below the fill
        if previous is not None:
            assert all(d < 0.7 * p for d, p in zip(departures, previous)), steps
        previous = departures
        row = f"| {steps} | " + " | ".join(f"{d:+.2f}" for d in table) + " |"
        assert row in GUIDE, row
    assert "| closed form, kPa | " + " | ".join(f"{v:.2f}" for v in CLOSED_FORM) + " |" in GUIDE


def test_settlement_under_centre_and_toe_converges_with_the_steps():
    totals = np.array([settle.compute(long_embankment(n)).total_settlement
                       for n in (1, 2, 4, 8, 16)], dtype=float)
    steps = np.abs(np.diff(totals, axis=0))
    assert np.all(steps[1:] < 0.7 * steps[:-1])  # each doubling shrinks the change by 30 % or more
    assert np.all(np.diff(totals, axis=0) < 0)  # from above, as the stress


@pytest.mark.parametrize("steps", [1, 2, 4, 8])
def test_steps_stack_to_the_trapezoid(steps):
    areas = settle.embankment_areas(crest_width=CREST, side_slope=SLOPE, height=HEIGHT,
                                    unit_weight=WEIGHT, length=60.0, unit_system=2,
                                    centre=(30.0, -5.0), steps=steps, id_prefix="EM")
    assert [a.id for a in areas] == [f"EM{k}" for k in range(1, steps + 1)]
    widths = [a.y_length for a in areas]
    assert widths[0] == BASE  # the footprint is the base; with one step, all of it
    assert widths == pytest.approx([BASE - 2 * A * k / steps for k in range(steps)])
    assert sum(a.load for a in areas) == pytest.approx(Q)  # under the crest
    for a in areas:
        assert (a.shape, a.x, a.y, a.x_length, a.slope, a.elevation) == (1, 30.0, -5.0, 60.0,
                                                                        0.0, 0.0)
    # Beside the crest, at x from the axis, the steps wide enough add up to
    # the trapezoid's pressure at the foot of the step that reaches x.
    for x in (6.5, 9.0, 13.9):
        pressure = sum(a.load for a in areas if a.y_length / 2 >= x)
        fill = Q * (BASE / 2 - x) / A
        assert fill <= pressure <= fill + Q / steps


def test_unit_weight_in_us_units_gives_ksf():
    (area,) = settle.embankment_areas(crest_width=40.0, side_slope=2.0, height=6.0,
                                      unit_weight=120.0, length=200.0, unit_system=1, steps=1)
    assert (area.y_length, area.load) == (64.0, pytest.approx(0.72))


@pytest.mark.parametrize("direction", [30.0, 90.0, 135.0, -60.0, 210.0])
def test_direction_turns_the_embankment_about_its_centre(direction):
    # A point at the toe and one on the axis near the end see the same stress
    # whichever way the embankment runs.
    def stresses(angle):
        problem = long_embankment(4)
        problem.points = []
        t = math.radians(angle)
        along, across = (math.cos(t), math.sin(t)), (-math.sin(t), math.cos(t))
        for k, (u, v) in enumerate([(0.0, BASE / 2), (480.0, 0.0), (-100.0, -9.0)], start=1):
            problem.points.append(settle.Point(k, u * along[0] + v * across[0],
                                               u * along[1] + v * across[1]))
        problem.areas = settle.embankment_areas(
            crest_width=CREST, side_slope=SLOPE, height=HEIGHT, unit_weight=WEIGHT,
            length=LONG, unit_system=2, direction=angle, steps=4)
        return settle.compute(problem).stress_increase[:, 1:]
    assert stresses(direction) == pytest.approx(stresses(0.0), abs=2e-3 * Q)


@pytest.mark.parametrize("change, fault", [
    ({"height": 0.0}, "height"),
    ({"crest_width": -1.0}, "crest width"),
    ({"side_slope": float("nan")}, "side slope"),
    ({"length": 0.0}, "length"),
    ({"unit_weight": -20.0}, "unit weight"),
    ({"steps": 0}, "steps"),
    ({"steps": 51}, "steps"),
    ({"steps": 2.0}, "steps"),
    ({"unit_system": 3}, "unit system"),
    ({"id_prefix": "ROAD", "steps": 2}, "longer than 4"),
])
def test_embankment_refuses_what_makes_no_embankment(change, fault):
    values = dict(crest_width=CREST, side_slope=SLOPE, height=HEIGHT, unit_weight=WEIGHT,
                  length=60.0, unit_system=2, steps=4)
    values.update(change)
    with pytest.raises(ValueError, match=fault):
        settle.embankment_areas(**values)


def test_guide_embankment_deck_holds_the_helper_steps():
    problem = guide_deck("ROAD EMBANKMENT, SIDE SLOPES 2:1, AS FOUR STACKED RECTANGLES")
    assert problem.areas == settle.embankment_areas(
        crest_width=16.0, side_slope=2.0, height=2.0, unit_weight=20.0, length=60.0,
        unit_system=2, centre=(30.0, 0.0), steps=4)


# --- A compressibility curve from oedometer results -------------------------

# The guide's worked example: Cc 0.40, Cr 0.05, e0 1.10 at 40 KPA,
# preconsolidated to 80 KPA. Below 80 KPA each doubling of the pressure adds
# 100 x 0.05 x log10 2 / 2.1 = 0.71674 %, above it 100 x 0.40 x 0.30103 / 2.1
# = 5.73390 %.
WORKED_PRESSURES = [40.0, 80.0, 160.0, 320.0, 640.0]
WORKED_STRAINS = [0.0, 0.71674, 6.45064, 12.18455, 17.91845]


def test_curve_of_the_worked_example():
    c = settle.curve_from_consolidation(0.40, 0.05, 1.10, 80.0, [40.0, 160.0, 320.0, 640.0],
                                        number=2, source="CLAY")
    assert (c.number, c.source, c.pressures) == (2, "CLAY", WORKED_PRESSURES)  # 80 added
    assert c.strains == pytest.approx(WORKED_STRAINS, abs=5e-6)
    for pressure, strain in zip(WORKED_PRESSURES, WORKED_STRAINS):
        assert re.search(rf"\| {pressure:g} \| [^|]* \| {strain:.5f} \|", GUIDE), pressure


@pytest.mark.parametrize("reference, preconsolidation, pressures, strains", [
    # e0 at 20 KPA, below the first point: a strain already at 40 KPA
    # (0.05 x 0.30103 / 2.1 = 0.71674 %).
    (20.0, 80.0, [40.0, 80.0, 160.0], [0.71674, 1.43348, 7.16738]),
    # e0 at 160 KPA, on the virgin line: strains below it are negative.
    (160.0, 80.0, [40.0, 80.0, 160.0], [-6.45064, -5.73390, 0.0]),
    # A preconsolidation pressure beyond the pressures adds no point.
    (None, 400.0, [10.0, 20.0, 40.0], [0.0, 0.71674, 1.43348]),
])
def test_curve_with_another_reference_pressure(reference, preconsolidation, pressures, strains):
    c = settle.curve_from_consolidation(0.40, 0.05, 1.10, preconsolidation, pressures,
                                        reference_pressure=reference)
    assert c.pressures == pressures
    assert c.strains == pytest.approx(strains, abs=5e-6)


@pytest.mark.parametrize("args, fault", [
    ((0.4, 0.05, 0.0, 80.0, [40.0, 160.0]), "e0"),
    ((0.4, 0.05, -0.5, 80.0, [40.0, 160.0]), "e0"),
    ((0.04, 0.05, 1.1, 80.0, [40.0, 160.0]), "below the recompression index"),
    ((0.4, -0.05, 1.1, 80.0, [40.0, 160.0]), "Cr"),
    ((0.4, 0.05, 1.1, 0.0, [40.0, 160.0]), "preconsolidation"),
    ((0.4, 0.05, 1.1, -80.0, [40.0, 160.0]), "preconsolidation"),
    ((0.4, 0.05, 1.1, 80.0, [0.0, 160.0]), "pressure"),
    ((0.4, 0.05, 1.1, 80.0, [160.0, 40.0]), "not increasing"),
    ((0.4, 0.05, 1.1, 80.0, [160.0, 160.0]), "not increasing"),
    ((0.4, 0.05, 1.1, 80.0, [160.0]), "2 to 48"),
    ((0.4, 0.05, 1.1, 80.0, [40.0 * 1.1**k for k in range(49)]), "2 to 48"),
    ((3.0, 0.05, 1.1, 80.0, [40.0, 1e4]), "void ratio falls to 0"),
])
def test_curve_refuses_what_no_clay_has(args, fault):
    with pytest.raises(ValueError, match=fault):
        settle.curve_from_consolidation(*args)


def test_program_on_the_curve_gives_the_textbook_settlement():
    # s = H / (1 + e(P0)) [Cr log10(pc / P0) + Cc log10(P1 / pc)] for a layer
    # whose overburden pressure P0 lies below pc and final pressure above it.
    problem = guide_deck("FOOTING ON A CLAY OF KNOWN CC, CR, E0 AND PRECONSOLIDATION")
    curve = problem.compressibilities[1]
    assert curve.pressures == WORKED_PRESSURES
    assert curve.strains == pytest.approx(WORKED_STRAINS, abs=5e-6)
    results = settle.compute(problem)
    layer = 1
    p0 = float(results.overburden_pressure[layer])
    p1 = p0 + float(results.average_stress_increase[0, layer])
    assert 40.0 < p0 < 80.0 < p1 < 640.0
    e_p0 = 1.10 - 0.05 * math.log10(p0 / 40.0)
    thickness = float(results.thickness[layer])
    textbook = thickness / (1 + e_p0) * (0.05 * math.log10(80.0 / p0) +
                                         0.40 * math.log10(p1 / 80.0)) * 1000.0
    assert float(results.layer_settlement[0, layer]) == pytest.approx(textbook, rel=2e-5)
