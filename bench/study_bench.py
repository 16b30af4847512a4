"""Speed of a Monte Carlo study against calling settle.compute in a plain loop.

    PYTHONPATH=build/python:python /usr/bin/python3 bench/study_bench.py [--samples 10000]

Pins itself (and so its worker processes) to two cores (--cores), then measures

- the plain loop: settle.compute(problem) on the mat example, one core;
- the study: the same deck with five uncertain factors in this process, each
  sample as a whole computation of the edited problem (as the study ran
  before the module's samples) and by the module's samples (settle's
  StudySamples: influence values computed once, per sample only what its
  factors change), the batch call of the samples alone, then on two local
  worker processes, and on a Dask LocalCluster of two one-thread worker
  processes;

and prints samples per second per core and the study's rate per core as a
share of the plain loop's. Start-up of the worker processes is included.

With --scale, it measures instead the study on W = min(8, cores) workers
(--workers W), unpinned: the one-core rate of the study in this process,
then 10**6 samples (--samples) on W local processes (their start-up
included) and on a Dask LocalCluster of W one-thread workers (its start-up
excluded), each --repeat times, and with --large 10**7 samples on
both, each against samples / (W x the one-core rate); then the machine's
load average at the start and at the end.
"""

import argparse
import os
import pathlib
import statistics
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parents[1]

import _settle  # noqa: E402
import settle  # noqa: E402
from settle.study import (StudyPlan, _Prepared, local_cluster, parse_variation,  # noqa: E402
                          run_study)

VARIATIONS = ["compressibility:2=lognormal(1,0.25)", "compressibility:4=normal(1,0.1)",
              "unit-weight:all=uniform(0.95,1.05)", "load:MAT1=normal(1,0.08)",
              "load:F1=uniform(0.5,1.5)"]


def scale(problem, variations, samples, workers, large, use_dask, repeat):
    def timed(fn):
        t = time.perf_counter()
        fn()
        return time.perf_counter() - t

    load = os.getloadavg()[0]
    run_study(problem, variations, 2000, seed=1, limit=10.0, workers=1)
    probe = 100_000
    rate = probe / timed(lambda: run_study(problem, variations, probe, seed=1, limit=10.0,
                                           workers=1))
    print(f"{os.cpu_count()} cores (others may be busy); the study in this process: "
          f"{rate:.0f} samples/s; W = {workers}; the best and median of {repeat} runs, "
          "the local processes first")

    def report(name, n, times, local=None):
        best, median = min(times), statistics.median(times)
        ideal = n / (workers * rate)
        share = "" if local is None else (f", {100 * min(local) / best:.0f} % of the local "
                                          f"processes (medians {100 * statistics.median(local) / median:.0f} %)")
        print(f"{name:22s} {n:>9d} samples: best {best:6.2f} s ({n / best:7.0f} samples/s, "
              f"{best / ideal:.2f} x N / (W x one-core rate)), median {median:6.2f} s{share}")

    def local_run(n):
        return timed(lambda: run_study(problem, variations, n, seed=1, limit=10.0,
                                       workers=workers))

    # The local processes first: with the cluster's threads running in this
    # process they would start afresh (spawned) instead of forked.
    sizes = [samples] + ([10 * samples] if large else [])
    local = {n: [local_run(n) for _ in range(repeat)] for n in sizes}
    for n in sizes:
        report(f"{workers} local processes:", n, local[n])
    if use_dask:
        with local_cluster(workers) as cluster:  # the study's own: no profiler
            address = cluster.scheduler_address
            run_study(problem, variations, 20000, seed=1, scheduler=address)
            for n in sizes:
                report(f"Dask, {workers} workers:", n,
                       [timed(lambda: run_study(problem, variations, n, seed=1, limit=10.0,
                                                scheduler=address)) for _ in range(repeat)],
                       local[n])
    # The machine may be shared: its load, which slows the runs unevenly.
    print(f"load average (1 minute): {load:.1f} at the start, {os.getloadavg()[0]:.1f} at the end")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--samples", type=int, default=None,
                        help="10000, or with --scale 10**6")
    parser.add_argument("--scale", action="store_true")
    parser.add_argument("--workers", type=int, default=min(8, os.cpu_count() or 1))
    parser.add_argument("--large", action="store_true")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--deck", default=str(ROOT / "examples" / "mat-on-layered-clay.dat"))
    parser.add_argument("--no-dask", action="store_true")
    parser.add_argument("--cores", help="the two cores to pin to, e.g. 10,11 (default: the "
                        "last two this process may use)")
    args = parser.parse_args()
    if args.scale:
        problem = settle.read_deck(args.deck)
        variations = [parse_variation(v) for v in VARIATIONS]
        return scale(problem, variations, args.samples or 10 ** 6, args.workers, args.large,
                     not args.no_dask, args.repeat)
    args.samples = args.samples or 10000
    cores = ([int(c) for c in args.cores.split(",")] if args.cores
             else sorted(os.sched_getaffinity(0))[-2:])
    others = sorted(set(os.sched_getaffinity(0)) - set(cores))[-2:]
    os.sched_setaffinity(0, cores)
    n = args.samples
    problem = settle.read_deck(args.deck)
    variations = [parse_variation(v) for v in VARIATIONS]

    def timed(fn):
        t = time.perf_counter()
        fn()
        return time.perf_counter() - t

    plain = timed(lambda: [settle.compute(problem) for _ in range(n)])
    totals = timed(lambda: [settle.total_settlement(problem) for _ in range(n)])
    base = n / plain
    print(f"deck {args.deck}, {n} samples, cores {cores}")
    print(f"plain loop of compute:           {base:9.0f} samples/s on 1 core")
    print(f"plain loop of total_settlement:  {n / totals:9.0f} samples/s on 1 core")

    def report(name, seconds, used):
        per_core = n / seconds / used
        print(f"{name:32s} {per_core:9.0f} samples/s per core ({used} cores, {seconds:.2f} s), "
              f"{100 * per_core / base:.0f} % of the plain loop")

    # No value takes more factors than 0: every sample is a whole computation.
    taken = _settle.MAX_FACTORS_OF_VALUE
    _settle.MAX_FACTORS_OF_VALUE = 0
    whole = timed(lambda: run_study(problem, variations, n, seed=1, limit=10.0, workers=1))
    _settle.MAX_FACTORS_OF_VALUE = taken
    report("study, 1 process, whole runs:", whole, 1)
    one = timed(lambda: run_study(problem, variations, n, seed=1, limit=10.0, workers=1))
    report("study, 1 process (in this one):", one, 1)
    plan = StudyPlan(problem, variations, 1)
    factors = plan.factors(0, n)
    samples = _Prepared(plan).samples  # the study's own, as a worker makes it
    batch = timed(lambda: samples.totals(factors))
    report("batch call of the samples alone:", batch, 1)
    two = timed(lambda: run_study(problem, variations, n, seed=1, limit=10.0, workers=2))
    report("study, 2 local processes:", two, 2)
    if not args.no_dask:
        from distributed import LocalCluster
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None) as cluster:
            run_study(problem, variations, 200, seed=1, scheduler=cluster.scheduler_address)
            dask = timed(lambda: run_study(problem, variations, n, seed=1, limit=10.0,
                                           scheduler=cluster.scheduler_address))
        report("study, Dask (2 workers):", dask, 2)
        # The same with the scheduler and this client on other cores, as on a
        # cluster, and only the two worker processes on the two cores.
        with LocalCluster(n_workers=2, threads_per_worker=1, processes=True, host="127.0.0.1",
                          dashboard_address=None) as cluster:
            os.sched_setaffinity(0, others or cores)
            run_study(problem, variations, 200, seed=1, scheduler=cluster.scheduler_address)
            dask = timed(lambda: run_study(problem, variations, n, seed=1, limit=10.0,
                                           scheduler=cluster.scheduler_address))
            os.sched_setaffinity(0, cores)
        report("study, Dask, scheduler elsewhere:", dask, 2)


if __name__ == "__main__":
    sys.exit(main())
