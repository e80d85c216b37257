#!/usr/bin/env python3
"""Checks that every CTest entry of a build has a timeout of its own, so that a test that hangs
(a loop that makes no progress, a wait for something that never comes) fails the suite instead
of stalling it. Usage: check_test_timeouts.py <ctest> <build folder>"""
import json
import subprocess
import sys


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                             capture_output=True, text=True).stdout
    tests = json.loads(listing)["tests"]
    without = []
    for test in tests:
        timeouts = [p["value"] for p in test.get("properties", []) if p["name"] == "TIMEOUT"]
        if not timeouts or float(timeouts[0]) <= 0:
            without.append(test["name"])
    if not tests:
        print("CTest lists no tests in", build)
        return 1
    if without:
        print("These entries have no timeout:", *without, sep="\n  ")
        return 1
    print(f"all {len(tests)} entries have a timeout")
    return 0


if __name__ == "__main__":
    sys.exit(main())
