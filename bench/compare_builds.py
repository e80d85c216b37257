#!/usr/bin/env python3
"""Compares the benchmarks of two builds, run alternately in the same run.

    bench/compare_builds.py OLD_BUILD NEW_BUILD [--rounds N] [--threshold 1.05] [--filter REGEX]

Every Google Benchmark program of bench/ that both builds have is run ROUNDS times per build, old
and new in turns (new first in every other round), each run a fresh process pinned to one core,
so that the machine's load falls on both alike. Per benchmark it prints the minimum and the median
over the rounds of each build and the ratios new/old; a benchmark is flagged SLOWER when both the
ratio of the minima and the ratio of the medians exceed the threshold. Processor time is compared,
except for benchmarks that measure wall or manual time. Ctrl-C (or a termination signal) ends the
run early and prints the table of the rounds done. It ends with status 1 when a benchmark was
flagged, 2 when a benchmark reported an error or a program left no report.

The start benchmarks (bench_startup, bench_big_game) and the sound memory benchmark
(bench_sound_memory) start the real player, measure it beside a reference of their own and take
minutes: they are not run here (bench_startup compares with another player itself:
PELTA_PLAYER_BEFORE=OLD_BUILD/src/app/pelta NEW_BUILD/bench/bench_startup; the other two start
another with PELTA_PLAYER=OLD_BUILD/src/app/pelta).
"""

import argparse
import json
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

# Programs that start the player or a window and bring their own reference.
OWN_REFERENCE = {"bench_startup", "bench_big_game", "bench_minimal_window", "bench_sound_memory"}

TO_NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def bench_programs(build):
    folder = os.path.join(build, "bench")
    names = set()
    for name in os.listdir(folder):
        path = os.path.join(folder, name)
        if name.startswith("bench_") and os.path.isfile(path) and os.access(path, os.X_OK):
            names.add(name)
    return names


def run_once(build, program, args, cpu):
    """Runs one program once; returns {benchmark name: (nanoseconds, iterations)} and the names
    that failed."""
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        command = ["taskset", "-c", str(cpu), os.path.join(build, "bench", program),
                   "--benchmark_format=json", "--benchmark_out_format=json",
                   "--benchmark_out=" + out.name] + args
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        try:
            with open(out.name) as report_file:
                report = json.load(report_file)
        except (OSError, ValueError):
            return {}, {program + " (no report)"}
    times, failed = {}, set()
    for entry in report.get("benchmarks", []):
        name = entry["name"]
        if entry.get("error_occurred"):
            failed.add(name)
            continue
        wall = name.endswith("/real_time") or name.endswith("/manual_time")
        unit = TO_NANOSECONDS[entry["time_unit"]]
        nanoseconds = entry["real_time" if wall else "cpu_time"] * unit
        times[name] = (nanoseconds, entry["iterations"])
    return times, failed


def run_rounds(options, programs, args):
    """Runs every program in turns, old and new alternately. Returns the samples
    {(program, benchmark): {"old": [ns...], "new": [ns...]}}, the fewest iterations of any run of
    each benchmark, and the benchmarks that failed. Ctrl-C ends it with the rounds done so far."""
    samples, fewest, failed = {}, {}, set()
    try:
        for round_number in range(options.rounds):
            order = ("old", "new") if round_number % 2 == 0 else ("new", "old")
            for program in programs:
                for side in order:
                    build = options.old_build if side == "old" else options.new_build
                    started = time.monotonic()
                    times, errors = run_once(build, program, args, options.cpu)
                    print("round %d/%d: %s %s, %.0f s" % (round_number + 1, options.rounds,
                                                         program, side,
                                                         time.monotonic() - started),
                          file=sys.stderr, flush=True)
                    failed |= {"%s %s (%s)" % (program, name, side) for name in errors}
                    for name, (value, iterations) in times.items():
                        key = (program, name)
                        samples.setdefault(key, {"old": [], "new": []})[side].append(value)
                        fewest[key] = min(fewest.get(key, iterations), iterations)
    except KeyboardInterrupt:
        print("interrupted: the table holds the rounds done", file=sys.stderr)
    return samples, fewest, failed


def shown(nanoseconds):
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if nanoseconds >= scale:
            return "%.3g %s" % (nanoseconds / scale, unit)
    return "%.3g ns" % nanoseconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("old_build")
    parser.add_argument("new_build")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--threshold", type=float, default=1.05)
    parser.add_argument("--cpu", type=int, default=os.cpu_count() - 1, help="the core to run on")
    parser.add_argument("--programs", help="comma-separated programs to run (default: all)")
    parser.add_argument("--filter", help="passed on as --benchmark_filter")
    # Many short runs tell more than a few long ones on a loaded machine; benchmarks that fix
    # their own iterations or time keep them.
    parser.add_argument("--min-time", type=float, default=0.2,
                        help="seconds of processor time per benchmark and run")
    options = parser.parse_args()

    old, new = bench_programs(options.old_build), bench_programs(options.new_build)
    programs = sorted((old & new) - OWN_REFERENCE)
    if options.programs:
        programs = [p for p in programs if p in options.programs.split(",")]
    args = ["--benchmark_min_time=%g" % options.min_time]
    if options.filter:
        args.append("--benchmark_filter=" + options.filter)

    # A termination signal ends the run early as Ctrl-C does (a run in the background ignores
    # Ctrl-C's signal).
    signal.signal(signal.SIGTERM, signal.default_int_handler)
    samples, fewest, failed = run_rounds(options, programs, args)

    # "iterations": the fewest of any run. A figure of a few iterations is mostly the first one,
    # which touches fresh memory; --min-time 0.5 gives it more.
    print("| benchmark | old min | old median | new min | new median | new/old min "
          "| new/old median | iterations | |")
    print("|---|---|---|---|---|---|---|---|---|")
    flagged, one_sided = [], []
    for (program, name), sides in sorted(samples.items()):
        if not sides["old"] or not sides["new"]:
            one_sided.append("%s %s (%s only)" % (program, name, "old" if sides["old"] else "new"))
            continue
        old_min, new_min = min(sides["old"]), min(sides["new"])
        old_median, new_median = statistics.median(sides["old"]), statistics.median(sides["new"])
        ratio_min, ratio_median = new_min / old_min, new_median / old_median
        slower = ratio_min > options.threshold and ratio_median > options.threshold
        if slower:
            flagged.append("%s %s" % (program, name))
        print("| %s %s | %s | %s | %s | %s | %.3f | %.3f | %d | %s |" % (
            program, name, shown(old_min), shown(old_median), shown(new_min), shown(new_median),
            ratio_min, ratio_median, fewest[program, name], "SLOWER" if slower else ""))

    print("\nFlagged slower (both ratios above %.2f): %s" % (
        options.threshold, ", ".join(flagged) if flagged else "none"))
    only_old, only_new = sorted(old - new - OWN_REFERENCE), sorted(new - old - OWN_REFERENCE)
    for title, names in (("Programs only in the old build", only_old),
                         ("Programs only in the new build", only_new),
                         ("Benchmarks only one build ran", one_sided),
                         ("Benchmarks that reported an error", sorted(failed)),
                         ("Not run here (they start the player beside their own reference)",
                          sorted(OWN_REFERENCE & (old | new)))):
        if names:
            print("%s: %s" % (title, ", ".join(names)))
    # A benchmark that failed was not compared: the run tells less than it seems to.
    if failed:
        return 2
    return 1 if flagged else 0


if __name__ == "__main__":
    sys.exit(main())
