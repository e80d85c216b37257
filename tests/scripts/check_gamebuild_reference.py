#!/usr/bin/env python3
"""The reference of gamebuild's game description (docs/gamebuild.md) against the code that reads
the description, the demo's description and the README's example: every key the reader looks up
is named in the reference, every command code the demo or the README's example uses has its row
there, and the README points to it; and its list of text codes against the codes the player's
text reads: each code the player reads is in the list, and the list names no other.

Usage: check_gamebuild_reference.py <reference.md> <gamebuild lib folder> <demo game.json> <README.md>
           <the player's scanner of text codes, scan_message_codes.cpp>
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


# The heads the scanner knows after a backslash: Head{"c[", 101} is the code "\\c[".
SCANNER_HEAD = re.compile(r'Head\{"([^"]+)",\s*\d+\}')
# The codes the reference's section "Text codes" names, each as far as its "[" (the whole code
# when it has none), and "`\v1[n]` to `\v9[n]`" as every code between.
CODE_NAMED = re.compile(r"`(\\[^`\[]*\[?|\\\\|<[LCR]>)[^`]*`")
CODE_RANGE = re.compile(r"`\\([A-Za-z]+)(\d)\[[^`]*\]` to `\\\1(\d)\[[^`]*\]`")


def text_codes_named(reference):
    start = reference.find("\n### Text codes\n")
    if start < 0:
        return None
    end = reference.find("\n#", start + 1)
    section = reference[start:end if end >= 0 else len(reference)]
    named = set(CODE_NAMED.findall(section))
    for head, first, last in CODE_RANGE.findall(section):
        named.update(f"\\{head}{digit}[" for digit in range(int(first), int(last) + 1))
    return named


def text_codes_read(scanner):
    codes = {"\\" + head for head in SCANNER_HEAD.findall(scanner.read_text(encoding="utf-8"))}
    # Read beside the heads: the doubled backslash and the alignment tags.
    return codes | {"\\\\", "<L>", "<C>", "<R>"}


def main():
    reference_path, lib, demo, readme, scanner = (pathlib.Path(a) for a in sys.argv[1:6])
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
    named_codes = text_codes_named(reference)
    read_codes = text_codes_read(scanner)
    if len(read_codes) < 40:
        failures.append(f"only {len(read_codes)} text codes found in {scanner}: the pattern no "
                        "longer matches")
    if named_codes is None:
        failures.append(f"{reference_path.name} has no section \"Text codes\"")
    else:
        for code in sorted(read_codes - named_codes):
            failures.append(f"the text code {code} is not in {reference_path.name}")
        for code in sorted(named_codes - read_codes):
            failures.append(f"{reference_path.name} names the text code {code}, which the player "
                            "does not read")
    if "docs/gamebuild.md" not in readme_text:
        failures.append("the README does not name docs/gamebuild.md")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
