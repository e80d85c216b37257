#!/usr/bin/env python3
"""Prints where a program's time went, as a tree of calls, from a profile `perf` recorded with
call graphs (perf record --call-graph dwarf ...).

    bench/profile_tree.py PERF_DATA ROOT[,DEPTH[,LEAST]]...

For each ROOT (a function's name as perf names it), the share of all samples taken inside it,
then, to DEPTH calls below it (3), each callee's share of all samples, leaving out those under
LEAST percent (0.5). bench/idle_under_x.sh uses it for the profile of a player standing still.
"""

import collections
import re
import subprocess
import sys


def read_stacks(data):
    """The samples' call stacks, outermost call first."""
    script = subprocess.run(["perf", "script", "-i", data], capture_output=True, text=True,
                            check=True).stdout
    stacks, frames = [], []
    for line in script.splitlines() + [""]:
        if not line.strip():
            if frames:
                stacks.append(list(reversed(frames)))
            frames = []
        elif line[0] in " \t":
            parts = line.strip().split(" ", 1)
            if len(parts) > 1:
                frames.append(re.sub(r"\+0x[0-9a-f]+$", "", parts[1].split(" (")[0]))
    return stacks


def print_tree(stacks, root, depth, least):
    paths = collections.Counter()
    inside = 0
    for stack in stacks:
        if root not in stack:
            continue
        inside += 1
        below = stack[stack.index(root) + 1:][:depth]
        for length in range(1, len(below) + 1):
            paths[tuple(below[:length])] += 1
    total = max(1, len(stacks))
    print(f"{100 * inside / total:5.1f} % {root}")
    for path, count in sorted(paths.items()):
        if 100 * count / total >= least:
            print(f"{'  ' * len(path)}{100 * count / total:5.1f} % {path[-1][:100]}")


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    stacks = read_stacks(sys.argv[1])
    print(f"{len(stacks)} samples")
    for spec in sys.argv[2:]:
        root, depth, least = (spec.split(",") + ["3", "0.5"])[:3]
        print_tree(stacks, root, int(depth), float(least))


if __name__ == "__main__":
    main()
