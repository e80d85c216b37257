#!/usr/bin/env python3
"""The reference of gamebuild's game description (docs/gamebuild.md) against the code that reads
the description and the demo's description: every key the reader looks up is named in the
reference, every command code the demo uses has its row there, and the README points to it.

Usage: check_gamebuild_reference.py <reference.md> <gamebuild lib folder> <demo game.json> <README.md>
"""

import json
import pathlib
import re
import sys

# A key read from a JSON object: object.value("key", ...), .at("key"), .contains("key"), and the
# helpers IntOf(object, "key", ...) and Get(object, "key", ...); the databases are named in a
# table of {"key", "BasicData/..."}.
KEY_READS = [
    re.compile(r'\.(?:value|at|contains)\(\s*"([A-Za-z_][A-Za-z_0-9]*)"'),
    re.compile(r'\b(?:IntOf|Get)\(\s*[A-Za-z_][A-Za-z_0-9]*,\s*"([A-Za-z_][A-Za-z_0-9]*)"'),
    re.compile(r'\{\s*"([A-Za-z_][A-Za-z_0-9]*)",\s*"BasicData/'),
]


def keys_read(lib):
    keys = set()
    for source in sorted(lib.glob("*.cpp")):
        text = source.read_text(encoding="utf-8")
        for pattern in KEY_READS:
            keys.update(pattern.findall(text))
    return keys


def command_codes(node, codes):
    if isinstance(node, dict):
        if "code" in node and ("args" in node or "strings" in node):
            codes.add(node["code"])
        for value in node.values():
            command_codes(value, codes)
    elif isinstance(node, list):
        for value in node:
            command_codes(value, codes)
    return codes


def main():
    reference_path, lib, demo, readme = (pathlib.Path(a) for a in sys.argv[1:5])
    reference = reference_path.read_text(encoding="utf-8")
    failures = []
    keys = keys_read(lib)
    if len(keys) < 50:
        failures.append(f"only {len(keys)} keys found in {lib}: the patterns no longer match")
    named = set(re.findall(r"`([A-Za-z_][A-Za-z_0-9]*)`", reference))
    for key in sorted(keys - named):
        failures.append(f"the description key `{key}` is not in {reference_path.name}")
    rows = set(int(code) for code in re.findall(r"^\| (\d+) \|", reference, re.MULTILINE))
    for code in sorted(command_codes(json.loads(demo.read_text(encoding="utf-8")), set())):
        if code not in rows:
            failures.append(f"command {code}, used by the demo, has no row in {reference_path.name}")
    if "docs/gamebuild.md" not in readme.read_text(encoding="utf-8"):
        failures.append("the README does not name docs/gamebuild.md")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
