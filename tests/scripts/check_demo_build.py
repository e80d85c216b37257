#!/usr/bin/env python3
"""What ./scripts/play-demo.sh builds before the window opens: the player, each of its modules
and the demo game, and no test, benchmark or fuzz target.

Reads the target the script names, then asks ninja for every command that building it runs.

Usage: check_demo_build.py <play-demo.sh> <ninja> <build folder> <demo game folder>
                           <player> <module>...
"""
import os
import re
import subprocess
import sys


def main():
    script, ninja, build, demo_game, player, *modules = sys.argv[1:]
    with open(script, encoding="utf-8") as f:
        found = re.findall(r"\bBUILD_TARGET=(\S+)", f.read())
    if len(found) != 1:
        print(f"{script} names {len(found)} build targets (expected one BUILD_TARGET=...)")
        return 1
    target = found[0].strip("\"'")
    listing = subprocess.run([ninja, "-C", build, "-t", "commands", target], capture_output=True,
                             text=True)
    if listing.returncode != 0:
        print(f"ninja knows no target {target}:\n{listing.stdout}{listing.stderr}")
        return 1
    commands = listing.stdout.splitlines()
    failed = 0

    # Outputs and sources are named relative to the build folder or absolutely.
    def named(path, command):
        relative = os.path.relpath(path, build)
        return re.search(r"(^|[\s/])" + re.escape(relative) + r"(\s|$)", command) or path in command

    # Nothing of tests/, bench/ or fuzz/ is compiled or linked.
    foreign = re.compile(r"(^|[\s/])(tests|bench|fuzz)/|\b(test|bench|fuzz)_\w+(\s|$)")
    for command in commands:
        if foreign.search(command):
            print(f"building {target} builds what only the tests need: {command[:300]}")
            failed = 1
    # The player and each module are linked, and the demo game is written.
    for output in [player] + modules:
        if not any(named(output, c) and " -o " in c for c in commands):
            print(f"building {target} does not link {os.path.relpath(output, build)}")
            failed = 1
    if not any("gamebuild" in c and named(demo_game, c) for c in commands):
        print(f"building {target} does not write the demo game into {demo_game}")
        failed = 1
    if failed == 0:
        print(f"{target}: {len(commands)} commands, none for the tests")
    return failed


if __name__ == "__main__":
    sys.exit(main())
