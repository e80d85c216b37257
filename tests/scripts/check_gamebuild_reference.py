#!/usr/bin/env python3
"""The reference of gamebuild's game description (docs/gamebuild.md) against the code that reads
the description, the demo's description and the README's example: every key the reader looks up
is named in the reference, every command code the demo or the README's example uses has its row
there, and the README points to it.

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


# The README's example: its only JSON block.
def readme_example(readme_text):
    blocks = re.findall(r"^```json\n(.*?)^```$", readme_text, re.MULTILINE | re.DOTALL)
    if len(blocks) != 1:
        return None
    return json.loads(blocks[0])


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
    readme_text = readme.read_text(encoding="utf-8")
    example = readme_example(readme_text)
    if example is None:
        failures.append("the README does not hold exactly one JSON block, its example")
    users = [("the demo", json.loads(demo.read_text(encoding="utf-8"))),
             ("the README's example", example)]
    for user, description in users:
        for code in sorted(command_codes(description, set())):
            if code not in rows:
                failures.append(f"command {code}, used by {user}, has no row in "
                                f"{reference_path.name}")
    if "docs/gamebuild.md" not in readme_text:
        failures.append("the README does not name docs/gamebuild.md")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
