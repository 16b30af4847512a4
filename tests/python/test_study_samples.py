"""The module's study samples: loads, unit weights and compressibilities
scaled from influence values computed once give, sample by sample, the very
bits of a whole computation of the edited problem."""

import numpy as np
import pytest

import _settle
import settle
from settle.study import StudyError, parse_variation, run_study

from conftest import computed_decks, deck_id


def _shared_id_mat():
    """The mat example with its first two areas under one ID."""
    from conftest import ROOT
    problem = settle.read_deck(ROOT / "examples" / "mat-on-layered-clay.dat")
    problem.areas[1].id = problem.areas[0].id
    return problem


PROBLEMS = [pytest.param(lambda d=d: settle.read_deck(d), id=deck_id(d)) for d in computed_decks()]
PROBLEMS.append(pytest.param(_shared_id_mat, id="mat-shared-id"))


def _edited(problem, scaled, row):
    """The problem with every scaled value times the product of its factors,
    set as a user would set it in Python."""
    edited = problem.copy()
    areas = list(edited.areas) + list(edited.spread_areas)
    for quantity, index, given, columns in scaled:
        f = 1.0
        for k in columns:
            f *= row[k]
        if quantity == "load":
            areas[index].load = given * f
        elif quantity == "unit-weight":
            edited.layers[index].unit_weight = given * f
        elif quantity == "strains":
            edited.compressibilities[index].strains = [s * f for s in given]
        else:
            edited.compressibilities[index].slope = given * f
    return edited


def _scaled(problem):
    """Every value of the problem, each kind on its own factor column (0 the
    loads, 1 the unit weights, 2 the compressibilities), the first area's load
    also on column 3: two factors on one value."""
    areas = list(problem.areas) + list(problem.spread_areas)
    out = [("load", n, a.load, [0, 3] if n == 0 else [0]) for n, a in enumerate(areas)]
    out += [("unit-weight", n, layer.unit_weight, [1]) for n, layer in enumerate(problem.layers)]
    for n, c in enumerate(problem.compressibilities):
        out.append(("strains", n, list(c.strains), [2]) if c.is_curve else ("slope", n, c.slope, [2]))
    return out


@pytest.mark.parametrize("make", PROBLEMS)
@pytest.mark.parametrize("kinds", [("load",), ("unit-weight",), ("strains", "slope"),
                                   ("load", "unit-weight", "strains", "slope")],
                         ids=["loads", "unit-weights", "compressibilities", "all"])
def test_every_sample_is_the_whole_computation_of_the_edited_problem(make, kinds):
    problem = make()
    scaled = [s for s in _scaled(problem) if s[0] in kinds]
    rng = np.random.default_rng(7)
    factors = rng.lognormal(0.0, 0.15, size=(12, 4))
    factors[0] = 1.0  # the problem as given
    samples = _settle.StudySamples(problem, scaled)
    totals, done = samples.totals(factors)
    assert totals.dtype == np.float32 and totals.shape == (12, len(problem.points))
    assert done == 12
    for i, row in enumerate(factors):
        expected = settle.total_settlement(_edited(problem, scaled, row))
        assert totals[i].tobytes() == expected.tobytes(), f"sample {i}"


def test_a_sample_the_computation_refuses_ends_the_batch_there():
    problem = settle.read_deck(computed_decks()[2])  # the mat example: curves 2 and 3
    curve = next(n for n, c in enumerate(problem.compressibilities) if c.is_curve)
    scaled = [("strains", curve, list(problem.compressibilities[curve].strains), [0]),
              ("load", 0, problem.areas[0].load, [1])]
    big = 100.0 / max(problem.compressibilities[curve].strains)  # a strain of 100 %
    factors = np.array([[1.0, 1.0], [1.1, 0.9], [big * 1.01, 1.0], [1.0, 1.0]])
    totals, done = _settle.StudySamples(problem, scaled).totals(factors)
    assert done == 2
    with pytest.raises(settle.DeckError, match="100 % or more"):
        settle.total_settlement(_edited(problem, scaled, factors[2]))
    assert totals[1].tobytes() == settle.total_settlement(
        _edited(problem, scaled, factors[1])).tobytes()
    # A load beyond the single-precision range.
    totals, done = _settle.StudySamples(problem, scaled).totals(np.array([[1.0, 1e39]]))
    assert done == 0
    with pytest.raises(settle.DeckError, match="not a finite single-precision number"):
        settle.total_settlement(_edited(problem, scaled, [1.0, 1e39]))


def test_study_takes_the_samples_and_names_a_refused_one(monkeypatch):
    problem = settle.read_deck(computed_decks()[2])
    variations = [parse_variation(v) for v in
                  ["compressibility:2=lognormal(1,0.25)", "unit-weight:all=uniform(0.95,1.05)",
                   "load:MAT1=normal(1,0.08)", "load:all=uniform(0.9,1.1)"]]
    whole_runs = []
    counted = settle.total_settlement
    monkeypatch.setattr(settle, "total_settlement", lambda p: whole_runs.append(p) or counted(p))
    # A value on more factors than the module's samples take: every sample
    # is a whole computation of the edited problem.
    with monkeypatch.context() as m:
        m.setattr(_settle, "MAX_FACTORS_OF_VALUE", 0)
        whole = run_study(problem, variations, 300, seed=3, workers=1, exact_values=300)
    assert len(whole_runs) == 301  # the deck as given, checked first, and every sample
    fast = run_study(problem, variations, 300, seed=3, workers=1, exact_values=300)
    assert len(whole_runs) == 302  # the deck as given alone
    assert fast.table() == whole.table()
    monkeypatch.undo()

    strains = max(problem.compressibilities[1].strains)
    crushing = parse_variation(f"compressibility:2=uniform({100 / strains},{200 / strains})")
    with pytest.raises(StudyError, match=r"sample 0 .*100 % or more"):
        run_study(problem, [crushing], 10, workers=1)
