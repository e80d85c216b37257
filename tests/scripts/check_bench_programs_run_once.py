#!/usr/bin/env python3
"""bench/run_programs_once.sh, the CI stage that runs every benchmark program once, against
stand-in programs in a build folder of its own: it fails on a program that ends with a status
other than 0, on one that leaves no report or an empty one, and on a case that reports an error
(Google Benchmark still ends with status 0 then); it passes the programs the least time; it
leaves out the reference programs the start benchmarks run; an empty folder fails.

Usage: check_bench_programs_run_once.py <bench/run_programs_once.sh>
"""
import os
import stat
import subprocess
import sys
import tempfile

# A stand-in benchmark program: what it does is given by its kind. It writes its report only when
# asked for the least time, as the stage must ask.
STAND_IN = r'''#!/usr/bin/env python3
import json, sys
KIND = "%s"
args = sys.argv[1:]
out = [a.split("=", 1)[1] for a in args if a.startswith("--benchmark_out=")]
if "--benchmark_min_time=0" not in args or "--benchmark_out_format=json" not in args or not out:
    sys.exit(5)
if KIND == "crash":
    sys.exit(3)
if KIND == "silent":
    sys.exit(0)
cases = [{"name": "BM_Fine", "iterations": 1}]
if KIND == "error":
    cases.append({"name": "BM_Broken", "error_occurred": True, "error_message": "a bound refused it"})
if KIND == "empty":
    cases = []
with open(out[0], "w") as report:
    json.dump({"benchmarks": cases}, report)
'''

CASES = [
    # (programs in bench/ and their kinds, should pass, words the output must hold)
    ({"bench_fine": "ok", "bench_also_fine": "ok"}, True, ["Every benchmark program ran: 2"]),
    ({"bench_fine": "ok", "bench_broken": "error"}, False,
     ["bench_broken: FAILED (a case reported an error: BM_Broken: a bound refused it)"]),
    ({"bench_fine": "ok", "bench_crashing": "crash"}, False,
     ["bench_crashing: FAILED (ended with status 3)"]),
    ({"bench_silent": "silent", "bench_fine": "ok"}, False, ["bench_silent: FAILED (left no report)"]),
    ({"bench_empty": "empty"}, False, ["bench_empty: FAILED (left no report)"]),
    # The programs that take minutes start first, and once.
    ({"bench_save": "ok", "bench_data_load": "error", "bench_fine": "ok"}, False,
     ["Benchmark programs that failed: 1 of 3", "bench_data_load: a case reported an error"]),
    ({"bench_save": "ok", "bench_fine": "ok"}, True, ["Every benchmark program ran: 2"]),
    # A file that is not a program (no execute permission) is no benchmark.
    ({"bench_fine": "ok", "bench_notes": "not a program"}, True, ["Every benchmark program ran: 1"]),
    # The references are started by other benchmarks and take other arguments.
    ({"bench_fine": "ok", "bench_minimal_window": "crash", "bench_minimal_music": "crash"}, True,
     ["Every benchmark program ran: 1"]),
    ({}, False, ["no benchmark program in"]),
    # More programs than run at once: every verdict is gathered, the last program's too.
    (dict({"bench_%02d" % i: "ok" for i in range(11)}, bench_99="error"), False,
     ["Benchmark programs that failed: 1 of 12", "bench_99: a case reported an error"]),
    (dict({"bench_%02d" % i: "ok" for i in range(12)}), True,
     ["Every benchmark program ran: 12"]),
]


def run_case(script, programs):
    with tempfile.TemporaryDirectory() as build:
        os.mkdir(os.path.join(build, "bench"))
        for name, kind in programs.items():
            path = os.path.join(build, "bench", name)
            with open(path, "w") as program:
                program.write(STAND_IN % kind)
            if kind != "not a program":
                os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
        result = subprocess.run(["bash", script, build], capture_output=True, text=True,
                                timeout=300)
        return result.returncode, result.stdout + result.stderr


def main():
    script = sys.argv[1]
    faults = []
    for programs, should_pass, words in CASES:
        status, output = run_case(script, programs)
        if (status == 0) != should_pass:
            faults.append("%s: status %d, expected %s\n%s" % (
                programs, status, "0" if should_pass else "a failure", output))
        for word in words:
            if word not in output:
                faults.append("%s: the output lacks %r\n%s" % (programs, word, output))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
