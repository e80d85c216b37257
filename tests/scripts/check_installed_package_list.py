#!/usr/bin/env python3
"""The list of the Debian packages a game's receivers install, as the player ships it: the build's
install step, into a fresh prefix inside a game's folder as the README ships the player with a
game, puts scripts/runtime-packages.txt under the prefix as share/pelta/runtime-packages.txt,
and the README's command line for installing the packages, run in that game's folder with
apt-get replaced by echo (by sh, as a root shell on a minimal system runs it), names exactly the
packages of the list, in its order.

Usage: check_installed_package_list.py <cmake> <build folder> <runtime-packages.txt> <README.md>
"""

import pathlib
import re
import subprocess
import sys
import tempfile


# The package names of the list as its header describes it: a section per file ("[pelta]"),
# comments from "#", each other line a package name, perhaps followed by a path.
def listed_packages(text):
    names = []
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if line and not line.startswith("["):
            names.append(line.split()[0])
    return names


# The README's command line that installs the packages: an indented code line of apt-get install.
def readme_command(readme_text):
    lines = [line.strip() for line in readme_text.splitlines()
             if line.startswith("    ") and re.search(r"\bapt-get install\b", line)]
    return lines


def main():
    cmake, build, source_list, readme = sys.argv[1:5]
    source = pathlib.Path(source_list).read_text(encoding="utf-8")
    expected = listed_packages(source)
    if len(expected) < 10:
        print(f"only {len(expected)} packages read from {source_list}: the parsing is broken")
        return 1
    commands = readme_command(pathlib.Path(readme).read_text(encoding="utf-8"))
    if len(commands) != 1:
        print(f"the README holds {len(commands)} command lines with apt-get install, not one:")
        print("\n".join(commands))
        return 1
    command = commands[0]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        game = pathlib.Path(work) / "game"
        game.mkdir()
        install = subprocess.run([cmake, "--install", build, "--prefix", str(game / "pelta")],
                                 capture_output=True, text=True)
        if install.returncode != 0:
            print("the install step failed:")
            print(install.stdout + install.stderr)
            return 1
        installed = game / "pelta" / "share" / "pelta" / "runtime-packages.txt"
        if not installed.is_file():
            failures.append(f"the install step wrote no {installed.relative_to(game)}")
        elif installed.read_text(encoding="utf-8") != source:
            failures.append(f"{installed.relative_to(game)} is not a copy of {source_list}")
        echoed = command.replace("apt-get", "echo apt-get", 1)
        if echoed.startswith("sudo "):
            failures.append("the README's command starts with sudo, which a minimal system lacks")
        run = subprocess.run(["sh", "-c", echoed], cwd=game, capture_output=True, text=True)
        words = run.stdout.split()
        if run.returncode != 0 or run.stderr:
            failures.append(f"the README's command failed in the game's folder ({command}):\n"
                            + run.stderr)
        elif words[:2] != ["apt-get", "install"] or words[2:] != expected:
            failures.append(f"the README's command asks for\n  {' '.join(words)}\nnot\n  "
                            f"apt-get install {' '.join(expected)}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
