#!/usr/bin/env python3
"""bench_sound_memory plays its long BGM only when it measures: asked for the least time
(--benchmark_min_time=0, as CI's single run of every benchmark asks), each case plays a
20-second sound in one turn, so that the run takes seconds; asked for any other time, five turns
of the 453-second sound. The short form is run (its report must hold both cases, without an
error, with the 20-second files); the long one only listed (its turns), since it writes 90 MB.

Usage: check_bench_sound_memory_quick_form.py <bench_sound_memory>
"""
import json
import os
import subprocess
import sys
import tempfile

CASES = ["BM_PlayerMemoryOfALongBgm/wav", "BM_PlayerMemoryOfALongBgm/ogg"]
# 20 s of 16-bit stereo at 48 kHz and the WAV header.
QUICK_WAV_BYTES = 20 * 48000 * 4 + 44
# The Ogg Vorbis file of 20 s (some 350 KB); the long one has 8 MB.
QUICK_OGG_MOST_BYTES = 1024 * 1024


def listed(program, extra):
    result = subprocess.run([program, "--benchmark_list_tests=true"] + extra,
                            capture_output=True, text=True, timeout=60, check=True)
    return result.stdout.split()


def main():
    program = sys.argv[1]
    faults = []
    for extra, turns in (([], 5), (["--benchmark_min_time=0.5"], 5),
                         (["--benchmark_min_time=0"], 1)):
        expected = ["%s/iterations:%d" % (case, turns) for case in CASES]
        names = listed(program, extra)
        if names != expected:
            faults.append("%s lists %s, not %s" % (extra or "no time", names, expected))
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "report.json")
        result = subprocess.run([program, "--benchmark_min_time=0", "--benchmark_out=" + out,
                                 "--benchmark_out_format=json"],
                                capture_output=True, text=True, timeout=240)
        if result.returncode != 0:
            faults.append("the short form ended with status %d:\n%s" %
                          (result.returncode, result.stdout + result.stderr))
        else:
            with open(out) as report_file:
                cases = {case["name"].split("/iterations")[0]: case
                         for case in json.load(report_file)["benchmarks"]}
            for name in CASES:
                case = cases.get(name)
                if case is None:
                    faults.append("%s did not run" % name)
                elif case.get("error_occurred"):
                    faults.append("%s: %s" % (name, case.get("error_message")))
            wav, ogg = cases.get(CASES[0], {}), cases.get(CASES[1], {})
            if wav.get("big_file_bytes") != QUICK_WAV_BYTES:
                faults.append("the short WAV has %s bytes, not %d" %
                              (wav.get("big_file_bytes"), QUICK_WAV_BYTES))
            if not 0 < ogg.get("big_file_bytes", 0) < QUICK_OGG_MOST_BYTES:
                faults.append("the short Ogg Vorbis file has %s bytes" % ogg.get("big_file_bytes"))
    for fault in faults:
        print(fault)
    print("%d faults" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
