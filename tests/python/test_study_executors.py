"""What a study's executors leave behind in the calling process: the
garbage collector, held off during each task, and the objects set aside
from its full collections while the tasks run are given back as they were,
whether the study ends well or on a sample it cannot compute."""

import gc

import pytest

import settle
from conftest import ROOT
from settle.study import StudyError, parse_variation, run_study

MAT = ROOT / "examples" / "mat-on-layered-clay.dat"
SCATTERED = [parse_variation("compressibility:2=lognormal(1,0.25)"),
             parse_variation("load:MAT1=normal(1,0.08)")]


def crushing(problem):
    """A factor on compressibility 2 that takes its largest strain (11.2 %)
    to 100 % or more in every sample: each sample is refused."""
    strains = max(problem.compressibilities[1].strains)
    return [parse_variation(f"compressibility:2=uniform({100 / strains},{200 / strains})")]


@pytest.fixture
def collector():
    """The collector's state as a test found it, put back after."""
    enabled, frozen = gc.isenabled(), gc.get_freeze_count()
    yield
    gc.unfreeze()
    if frozen:
        gc.freeze()
    (gc.enable if enabled else gc.disable)()


@pytest.mark.parametrize("workers", [1, 2])  # in this process; local processes
@pytest.mark.parametrize("enabled,frozen", [(True, False), (False, False), (True, True)])
def test_the_collector_is_left_as_it_was_found(collector, workers, enabled, frozen):
    problem = settle.read_deck(MAT)
    gc.unfreeze()
    (gc.enable if enabled else gc.disable)()
    if frozen:
        gc.freeze()  # the caller's own, which the study must not give back
    assert (gc.get_freeze_count() > 0) == frozen
    run_study(problem, SCATTERED, 1000, seed=2, workers=workers)
    # (Objects set aside and freed since are no longer counted.)
    assert (gc.isenabled(), gc.get_freeze_count() > 0) == (enabled, frozen)
    with pytest.raises(StudyError, match=r"sample \d+ .*100 % or more"):
        run_study(problem, crushing(problem), 600, seed=2, workers=workers)
    assert (gc.isenabled(), gc.get_freeze_count() > 0) == (enabled, frozen)


def test_local_cluster_workers_take_the_studys_memory_settings_and_leave_ours():
    distributed = pytest.importorskip("distributed")
    import os
    from settle.study import WORKER_MEMORY, local_cluster
    names = sorted(WORKER_MEMORY)
    ours = {name: os.environ.get(name) for name in names}
    with local_cluster(1) as cluster:
        with distributed.Client(cluster, set_as_default=False) as client:
            seen = client.run(lambda: {name: os.environ.get(name) for name in names})
        assert list(seen.values()) == [{name: str(WORKER_MEMORY[name]) for name in names}]
        assert {name: os.environ.get(name) for name in names} == ours
