#!/usr/bin/env python3
"""Every fuzz target keeps a seed corpus that git can carry.

For each fuzz/fuzz_X.cpp, fuzz/corpus/fuzz_X/ must hold at least one file; no file may be
larger than 100 KB, and the corpus as a whole no larger than 4 MB. A folder of a target that
no longer exists fails too, so that old seeds do not linger. scripts/fuzz.sh starts each
target from its folder: a new target without one would fuzz from nothing in every short run.

Usage: check_fuzz_corpus.py <fuzz folder>
"""
import os
import sys

FILE_LIMIT = 100 * 1024
TOTAL_LIMIT = 4 * 1024 * 1024


def main():
    fuzz = sys.argv[1]
    corpus = os.path.join(fuzz, "corpus")
    targets = sorted(name[:-4] for name in os.listdir(fuzz)
                     if name.startswith("fuzz_") and name.endswith(".cpp"))
    folders = sorted(os.listdir(corpus)) if os.path.isdir(corpus) else []
    faults = []
    total = 0
    for target in targets:
        folder = os.path.join(corpus, target)
        files = [os.path.join(folder, f) for f in os.listdir(folder)] if os.path.isdir(
            folder) else []
        files = [f for f in files if os.path.isfile(f)]
        if not files:
            faults.append("%s has no seeds in fuzz/corpus/%s/" % (target, target))
        for path in files:
            size = os.path.getsize(path)
            total += size
            if size > FILE_LIMIT:
                faults.append("%s is %d bytes, over %d" % (path, size, FILE_LIMIT))
    for folder in folders:
        if folder not in targets:
            faults.append("fuzz/corpus/%s/ belongs to no fuzz target" % folder)
    if total > TOTAL_LIMIT:
        faults.append("the corpus holds %d bytes, over %d" % (total, TOTAL_LIMIT))
    for fault in faults:
        print(fault)
    print("%d targets, %d bytes of seeds" % (len(targets), total))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
