"""Monte Carlo studies: the same statistics whatever runs the samples, the
deterministic run when nothing varies, and the known answer of a settlement
linear in its one uncertain factor."""

import csv
import json
import itertools
import math
import os
import tracemalloc
import shutil
import subprocess
import sys
import time

import numpy as np
import pytest

import settle
from conftest import ROOT, snapshot
from settle import study as study_module
from settle.study import (FOLD_BLOCK, StudyError, StudyPlan, batch_count, batches,
                          parse_variation, run_study, write_csv, write_json)

MAT = ROOT / "examples" / "mat-on-layered-clay.dat"
MAT_VARIATIONS = ["compressibility:2=lognormal(1,0.25)", "compressibility:4=normal(1,0.1)",
                  "unit-weight:all=uniform(0.95,1.05)", "load:MAT1=normal(1,0.08)",
                  "load:5=uniform(0.5,1.5)"]


def study(workers=None, scheduler=None, samples=1500, variations=MAT_VARIATIONS, **kw):
    return run_study(settle.read_deck(MAT), [parse_variation(v) for v in variations], samples,
                     seed=11, limit=10.5, workers=workers, scheduler=scheduler, **kw)


def files(result):
    return (study_module.csv_text(result), study_module.json_text(result),
            study_module.svg_text(result))


def started_scheduler(folder, env):
    """A Dask scheduler and two one-thread workers started as commands, on
    127.0.0.1, with the study's module on their path: (processes, file)."""
    address = folder / "scheduler.json"
    dask = [sys.executable, "-m", "distributed.cli.dask_"]
    quiet = {"env": env, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    scheduler = subprocess.Popen(dask[:2] + [dask[2] + "scheduler", "--host", "127.0.0.1",
                                 "--port", "0", "--no-dashboard", "--scheduler-file",
                                 str(address)], **quiet)
    workers = subprocess.Popen(dask[:2] + [dask[2] + "worker", "--scheduler-file",
                               str(address), "--host", "127.0.0.1", "--nworkers", "2",
                               "--nthreads", "1", "--no-dashboard"], **quiet)
    return [scheduler, workers], address


def test_same_files_on_one_process_four_dask_clusters_and_any_task_sizes(
        tmp_path, python_env, monkeypatch):
    distributed = pytest.importorskip("distributed")
    one = study(workers=1)
    four = study(workers=4)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as cluster:
        dask = study(scheduler=cluster.scheduler_address)
    processes, address = started_scheduler(tmp_path, python_env)
    try:
        deadline = time.monotonic() + 60
        while not (address.exists() and address.stat().st_size):
            assert processes[0].poll() is None and time.monotonic() < deadline
            time.sleep(0.1)
        with distributed.Client(scheduler_file=str(address), timeout=60) as client:
            client.wait_for_workers(2, timeout=60)
            assert client.scheduler.address.startswith("tcp://127.0.0.1:")
            started = study(scheduler=client)
    finally:
        for process in processes:
            process.terminate()
        for process in processes:
            process.wait(timeout=30)
    # Every study as one task after the first block: the mean and standard
    # deviation still merge block by block, so the digits are the same.
    monkeypatch.setattr(study_module, "TASKS_PER_WORKER", 1)
    monkeypatch.setattr(study_module, "TASK_SECONDS", 1e9)
    whole = study(workers=1)
    assert "Dask" in dask.engine and "Dask" in started.engine
    for other in (four, dask, started, whole):
        assert files(other) == files(one)
        assert np.array_equal(other.statistics.values, one.statistics.values)
    # Points under the mat do exceed the limit in some samples, not all.
    exceed = [row["p_exceed"] for row in one.table()]
    assert any(0 < p < 1 for p in exceed)


def test_without_variation_every_sample_is_the_deterministic_run():
    problem = settle.read_deck(MAT)
    deterministic = settle.compute(problem).total_settlement
    degenerate = ["compressibility:all=uniform(1,1)", "unit-weight:all=normal(1,0)",
                  "load:all=lognormal(1,0)"]
    for variations in ([], degenerate):
        result = study(workers=2, samples=300, variations=variations)
        values = result.statistics.values
        assert np.array_equal(values, np.tile(deterministic, (300, 1)))
        for row, total in zip(result.table(), deterministic):
            assert row["mean"] == row["p05"] == row["p50"] == row["p95"] == float(total)
            assert row["std"] == 0.0
            assert row["p_exceed"] == (1.0 if total > 10.5 else 0.0)


def linear_pad():
    """A square pad on one sand layer of F-P slope: the settlement under it is
    its load times a constant."""
    return settle.Problem(
        title=("SQUARE PAD ON SAND", "F-P SLOPE"), unit_system=2,
        layers=[settle.Layer(1, 8.0, 19.0, 1, 1.0)],
        compressibilities=[settle.Compressibility(1, "SAND", slope=-0.05)],
        points=[settle.Point(1, 0.0, 0.0, 1), settle.Point(2, 4.0, 0.0, 1)],
        areas=[settle.LoadedArea("PAD", 1, 0.0, 0.0, 6.0, 6.0, 0.0, 120.0, 0.0)])


def test_files_of_a_study_without_variation_hold_the_deterministic_values(tmp_path):
    # Every sample is the deterministic run: the files' exact characters.
    problem = linear_pad()
    t1, t2 = (repr(float(v)) for v in settle.compute(problem).total_settlement)
    limit = float(t1) / 2  # point 1 always above it, point 2 never
    result = run_study(problem, [], 5, seed=1, limit=limit, workers=1)
    write_csv(result, tmp_path / "s.csv")
    write_json(result, tmp_path / "s.json")
    # The intervals of 5 samples by hand: the mean's collapses to the value;
    # of B(5, 0.05) P(B <= 1) = 0.977 >= 0.975, so the 5th percentile's upper
    # end is the 2nd order statistic, and of B(5, 0.95) P(B <= 3) = 0.0226
    # <= 0.025, so the 95th's lower end is the 4th; no other end is reached
    # (P(B <= 0) = 1/32 > 0.025 for the median). Wilson's interval is
    # [5 / (5 + z^2), 1] for 5 of 5 and [0, z^2 / (5 + z^2)] for none.
    z2 = 1.959963984540054 ** 2
    new_keys = ["limit", "mean_se", "mean_lo95", "mean_hi95", "p05_se", "p05_lo95", "p05_hi95",
                "p50_se", "p50_lo95", "p50_hi95", "p95_se", "p95_lo95", "p95_hi95",
                "p_exceed_se", "p_exceed_lo95", "p_exceed_hi95"]

    def new_values(t, exceed):
        wilson = (5 / (5 + z2), 1.0) if exceed else (0.0, z2 / (5 + z2))
        return [repr(limit), "0.0", t, t, None, None, t, None, None, None, None, t, None,
                "0.0", repr(wilson[0]), repr(wilson[1])]

    csv_new = [",".join("" if v is None else v for v in new_values(t, e))
               for t, e in ((t1, True), (t2, False))]
    assert (tmp_path / "s.csv").read_text() == (
        "point,mean,std,p05,p50,p95,p_exceed," + ",".join(new_keys) + "\n"
        f"1,{t1},0.0,{t1},{t1},{t1},1.0,{csv_new[0]}\n"
        f"2,{t2},0.0,{t2},{t2},{t2},0.0,{csv_new[1]}\n")

    def point(n, t, exceed):
        more = "".join(f',\n      "{k}": {"null" if v is None else v}'
                       for k, v in zip(new_keys, new_values(t, exceed == "1.0")))
        return (f'    {{\n      "point": {n},\n      "mean": {t},\n      "std": 0.0,\n'
                f'      "p05": {t},\n      "p50": {t},\n      "p95": {t},\n'
                f'      "p_exceed": {exceed}{more}\n    }}')
    # The extremes, single precision, at their own shortest digits.
    s1, s2 = (repr(float(str(v))) for v in settle.compute(problem).total_settlement)
    extremes = ",\n".join(f'    {{\n      "point": {n},\n      "min": {s},\n'
                          f'      "max": {s}\n    }}' for n, s in ((1, s1), (2, s2)))
    assert (tmp_path / "s.json").read_text() == (
        '{\n  "deck": "problem",\n  "samples": 5,\n  "seed": 1,\n'
        f'  "limit": {limit!r},\n  "unit": "mm",\n  "vary": [],\n'
        '  "sampling": "mc",\n  "correlation": [],\n  "target_error": null,\n'
        '  "target_error_met": null,\n'
        '  "percentiles": "exact: linear interpolation between the order statistics of all '
        'samples",\n  "standard_deviation": "sample (N - 1)",\n  "points": [\n'
        + point(1, t1, "1.0") + ",\n" + point(2, t2, "0.0") + "\n  ],\n"
        '  "extremes": [\n' + extremes + "\n  ]\n}\n")


@pytest.mark.parametrize("exact_values", [None, 0], ids=["exact", "log-histogram"])
def test_uniform_load_factor_on_a_linear_layer_gives_the_exact_statistics(exact_values):
    problem = linear_pad()
    unit = settle.compute(problem).total_settlement.astype(np.float64)
    half = problem.copy()
    half.areas[0].load = 60.0
    assert np.allclose(settle.compute(half).total_settlement, unit / 2, rtol=1e-6)

    low, high, n = 0.8, 1.2, 20000
    limit = float(unit[0]) * 1.1  # exceeded when the factor is above 1.1: probability 1/4
    result = run_study(problem, [parse_variation(f"load:PAD=uniform({low},{high})")], n,
                       seed=3, limit=limit, workers=2, exact_values=exact_values)
    assert result.statistics.exact == (exact_values is None)
    se = (high - low) / math.sqrt(12 * n)  # of the mean factor
    for row, c in zip(result.table(), unit):
        assert row["mean"] == pytest.approx(c, abs=4 * se * c)
        assert row["std"] == pytest.approx(c * (high - low) / math.sqrt(12), rel=0.02)
        for q in (5, 50, 95):
            exact = c * (low + (high - low) * q / 100)
            assert row[f"p{q:02d}"] == pytest.approx(exact, abs=4 * se * c)
    assert result.table()[0]["p_exceed"] == pytest.approx(0.25, abs=0.015)
    assert result.table()[1]["p_exceed"] == 0.0


def test_log_histogram_percentiles_are_within_their_relative_accuracy():
    exact = study(workers=2, samples=4000)
    sketch = study(workers=2, samples=4000, exact_values=0)
    assert sketch.statistics.values is None
    ordered = np.sort(exact.statistics.values.astype(np.float64), axis=0)
    for p, (a, b) in enumerate(zip(exact.table(), sketch.table())):
        assert (a["mean"], a["std"], a["p_exceed"]) == (b["mean"], b["std"], b["p_exceed"])
        for q in (5, 50, 95):
            # The histogram reads the order statistic at or below the rank
            # q (N - 1) to within its relative accuracy.
            order = ordered[int(q / 100 * (4000 - 1)), p]
            assert abs(b[f"p{q:02d}"] - order) <= 1.0001e-4 * abs(order)


def test_factors_follow_their_distributions_and_ignore_batches():
    plan = StudyPlan(linear_pad(), [parse_variation(v) for v in (
        "load:1=normal(1,0.1)", "load:1=lognormal(1,0.2)", "load:1=uniform(0.9,1.3)")], seed=7)
    f = plan.factors(0, 40000)
    assert np.array_equal(f[:1000], np.vstack([plan.factors(0, 333), plan.factors(333, 1000)]))
    assert f[:, 0].mean() == pytest.approx(1.0, abs=0.002)
    assert f[:, 0].std() == pytest.approx(0.1, rel=0.02)
    assert f[:, 1].mean() == pytest.approx(1.0, abs=0.004)
    assert f[:, 1].std() == pytest.approx(0.2, rel=0.03)
    assert np.log(f[:, 1]).std() == pytest.approx(math.sqrt(math.log(1.04)), rel=0.03)
    assert f[:, 2].min() >= 0.9 and f[:, 2].max() < 1.3
    assert f[:, 2].mean() == pytest.approx(1.1, abs=0.002)
    other_seed = StudyPlan(linear_pad(), plan.variations, seed=8).factors(0, 1000)
    assert not np.array_equal(other_seed, f[:1000])


@pytest.mark.parametrize("variation,message", [
    ("load:NONE=normal(1,0.1)", "neither an area ID nor an area number"),
    ("compressibility:7=normal(1,0.1)", "no compressibility 7"),
    ("unit-weight:1=gamma(1,2)", "not normal, lognormal or uniform"),
    ("unit-weight:1=triangular(1,2)", "triangular takes 3 parameters, not 2"),
    ("thickness:1=normal(1,0.1)", "not compressibility, unit-weight or load"),
    ("load:PAD=lognormal(-1,0.1)", "positive mean"),
    ("load:PAD=uniform(2,1)", "upper bound"),
    ("load:PAD=uniform(-0.5,1)", "not positive"),
])
def test_bad_variation_stops_the_study(variation, message):
    with pytest.raises(StudyError, match=message):
        run_study(linear_pad(), [parse_variation(variation)], 200, workers=1)


def test_command_line_writes_the_statistics_and_the_statement(tmp_path, python_env):
    prefix = tmp_path / "mat"
    args = [sys.executable, "-m", "settle.study", str(MAT), "--samples", "800", "--seed", "11",
            "--limit", "10.5", "--workers", "2", "--points", "3,4", "--output", str(prefix)]
    for v in MAT_VARIATIONS:
        args += ["--vary", v]
    done = subprocess.run(args, capture_output=True, text=True, env=python_env)
    assert done.returncode == 0, done.stderr
    assert done.stderr == ""  # no progress bar when the console is not a terminal
    expected = study(workers=1, samples=800).table()

    with open(f"{prefix}.csv") as f:
        rows = list(csv.DictReader(f))
    assert [int(r["point"]) for r in rows] == [r["point"] for r in expected]
    for r, e in zip(rows, expected):
        for key in ("mean", "std", "p05", "p50", "p95", "p_exceed"):
            assert float(r[key]) == e[key]
    summary = json.loads(prefix.with_suffix(".json").read_text())
    assert summary["points"] == expected
    assert (summary["samples"], summary["seed"], summary["unit"]) == (800, 11, "in.")
    svg = prefix.with_suffix(".svg").read_text()
    assert svg.startswith("<svg") and "Point 3" in svg and "Point 4" in svg and "Point 5" not in svg
    statement = f"point 3 exceeds 10.5 in. with probability {expected[2]['p_exceed']:.4g}"
    assert statement in done.stdout


@pytest.mark.parametrize("extra,message", [
    (["--vary", "load:MAT1=normal(1)"], "expected TARGET:WHICH=DISTRIBUTION(A,B)"),
    (["--samples", "0"], "at least 1"),
    (["--points", "99"], "no settlement point 99"),
    (["--samples", str(10 ** 9 + 1)], f"--samples {10 ** 9 + 1} is more than 1000000000; "
                                      "give --force"),
    # --force lets the study past that check, to the next one.
    (["--samples", str(10 ** 18), "--force", "--points", "99"], "no settlement point 99"),
])
def test_command_line_rejects_bad_arguments(extra, message, tmp_path, python_env):
    done = subprocess.run([sys.executable, "-m", "settle.study", str(MAT), "--output",
                           str(tmp_path / "x")] + extra, capture_output=True, text=True,
                          env=python_env, timeout=60)
    assert done.returncode == 1
    assert message in done.stderr
    assert not (tmp_path / "x.csv").exists()


def test_command_line_gives_the_programs_diagnostic_for_a_bad_deck(tmp_path, python_env,
                                                                   run_program):
    deck = tmp_path / "bad.dat"
    deck.write_bytes(b"TITLE\n\n1\n1 x 0 0\n")
    done = subprocess.run([sys.executable, "-m", "settle.study", str(deck)],
                          capture_output=True, text=True, env=python_env, cwd=tmp_path)
    assert done.returncode == 1
    program = run_program(deck)
    assert program.status == 1
    assert done.stderr.strip() == program.diagnostic().replace("deck.dat", str(deck))


# Output names that lead to the deck or to one another's file, and names
# holding a NUL byte: (the files beside the deck mat.dat, the arguments, the
# refusal). Nothing is written, nothing changed.
def linked(name, target):
    return lambda folder: os.symlink(target, folder / name)


def hard_linked(name, target):
    return lambda folder: os.link(folder / target, folder / name)


def copied(name):
    return lambda folder: shutil.copy(MAT, folder / name)


def old_results(folder):
    (folder / "x.csv").write_text("point\n")


def clash(words):
    return f"settle.study: the output {words}; give --output another prefix"


REFUSED_OUTPUTS = {
    "deck named as the CSV file": (
        [copied("d.csv")], ["d.csv", "--output", "d"], clash("d.csv is the deck d.csv")),
    "deck by another path": (
        [lambda f: (f / "sub").mkdir(), copied("sub/d.svg")],
        ["./sub/d.svg", "--output", "sub/../sub/d"],
        clash("sub/../sub/d.svg is the deck ./sub/d.svg")),
    "JSON file a symbolic link to the deck": (
        [linked("x.json", "mat.dat")], ["mat.dat", "--output", "x"],
        clash("x.json is the deck mat.dat")),
    "CSV file a hard link to the deck": (
        [hard_linked("x.csv", "mat.dat")], ["mat.dat", "--output", "x"],
        clash("x.csv is the deck mat.dat")),
    "SVG file a link to the CSV file to come": (
        [linked("x.svg", "x.csv")], ["mat.dat", "--output", "x"],
        clash("x.svg is the same file as the output x.csv")),
    "SVG file a link to an old CSV file": (
        [old_results, linked("x.svg", "x.csv")], ["mat.dat", "--output", "x"],
        clash("x.svg is the same file as the output x.csv")),
    "NUL byte in the prefix": (
        [], ["mat.dat", "--output", "x\0.old"],
        "settle.study: --output: the file name 'x\\x00.old.csv' holds a NUL byte"),
    "NUL byte in the deck's name": (
        [], ["mat.dat\0.csv", "--output", "x"],
        "severe (30): open failure, unit 5, file mat.dat (a NUL byte in the name, in column 8)"),
}


@pytest.mark.parametrize("made,args,message", REFUSED_OUTPUTS.values(),
                         ids=REFUSED_OUTPUTS.keys())
def test_outputs_that_name_the_deck_or_each_other_are_refused(made, args, message, tmp_path,
                                                              monkeypatch, capsys):
    shutil.copy(MAT, tmp_path / "mat.dat")
    for make in made:
        make(tmp_path)
    monkeypatch.chdir(tmp_path)
    before = snapshot(tmp_path)
    assert study_module.main(args + ["--samples", "10", "--workers", "1"]) == 1
    assert capsys.readouterr().err == message + "\n"
    assert snapshot(tmp_path) == before


@pytest.mark.parametrize("samples", [1, 64, 1001, 10 ** 6 + 7])
def test_batches_cover_the_samples_once_in_order(samples):
    taken = list(batches(samples))
    assert len(taken) == batch_count(samples)
    assert [a for a, _ in taken] == [0] + [b for _, b in taken[:-1]]
    assert taken[-1][1] == samples
    assert all(0 < b - a <= FOLD_BLOCK for a, b in taken)


class FirstBatchTaken(Exception):
    pass


def test_huge_study_makes_its_batches_as_it_goes(monkeypatch):
    # 10**8 samples are 400,000 batches: a list of them would take tens of
    # megabytes before the first sample ran.
    assert list(itertools.islice(batches(10 ** 18), 2)) == [(0, 250), (250, 500)]
    taken = []

    def first_batch_only(plan, start, stop):
        taken.append((start, stop))
        raise FirstBatchTaken

    monkeypatch.setattr(StudyPlan, "run_batch", first_batch_only)
    tracemalloc.start()
    try:
        with pytest.raises(FirstBatchTaken):
            run_study(linear_pad(), [], 10 ** 8, workers=1)
        _, peak = tracemalloc.get_traced_memory()
    finally:
        tracemalloc.stop()
    assert taken == [(0, 250)]
    assert peak < 2 ** 20


def test_workers_are_no_more_than_the_fold_blocks():
    # Two whole blocks and one sample: three blocks, three processes.
    samples = 2 * FOLD_BLOCK + 1
    one = run_study(linear_pad(), [parse_variation("load:1=uniform(0.9,1.1)")], samples,
                    seed=2, workers=1)
    many = run_study(linear_pad(), [parse_variation("load:1=uniform(0.9,1.1)")], samples,
                     seed=2, workers=500)
    assert many.engine == "3 local processes"
    assert np.array_equal(many.statistics.values, one.statistics.values)
