#!/usr/bin/env python3
"""scripts/runtime-packages.txt against the built player and modules.

For each built file, the libraries it is linked with (its own needs, not theirs: apt installs
those) are found where ldd finds them and mapped to the Debian package holding them (dpkg -S).
Each file's section of the list must name exactly those packages, less the player's own for a
module: a package missing from the list and a package the file does not need both fail. A
package listed with a path must hold that path. In a module's section each library package names
the libraries of it the module is linked with (the player names them when one is missing), and
those must be exactly the ones ldd finds in it; a library name given in the player's section is
checked the same way. Reads nothing but the local package database.
Exit status 77 (skipped) where ldd or dpkg is missing.

Usage: check_runtime_packages.py <runtime-packages.txt> <player> <module>...
"""
import os
import re
import shutil
import subprocess
import sys


def read_list(path):
    """{section: {package: (path or None, [library names])}}, in the order of the file."""
    sections = {}
    current = None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            heading = re.fullmatch(r"\[(.+)\]", line)
            if heading:
                current = sections.setdefault(heading.group(1), {})
                continue
            if current is None:
                raise ValueError(f"{path}:{number}: a package before any [section]")
            fields = line.split()
            paths = [f for f in fields[1:] if "/" in f]
            libraries = [f for f in fields[1:] if "/" not in f]
            if len(paths) > 1 or (paths and libraries) or fields[0] in current:
                raise ValueError(
                    f"{path}:{number}: not 'package [path | library...]' or named twice: {line}")
            current[fields[0]] = (paths[0] if paths else None, libraries)
    return sections


def needed_names(binary):
    """The names of the libraries the file itself is linked with (DT_NEEDED)."""
    dump = subprocess.run(["objdump", "-p", binary], capture_output=True, text=True, check=True)
    return re.findall(r"^\s*NEEDED\s+(\S+)", dump.stdout, re.M)


def found_paths(binary):
    """{library name: path} as the dynamic linker finds them for the file (ldd)."""
    out = subprocess.run(["ldd", binary], capture_output=True, text=True, check=True).stdout
    paths = {}
    for line in out.splitlines():
        linked = re.match(r"\s*(\S+) => (/\S+)", line)
        alone = re.match(r"\s*(/\S+) \(0x", line)
        if linked:
            paths[linked.group(1)] = linked.group(2)
        elif alone:
            paths[os.path.basename(alone.group(1))] = alone.group(1)
    return paths


def candidates(path):
    """The names a file may have in the package database: as given, as its link resolves, and
    across the merged /usr."""
    names = [path, os.path.realpath(path)]
    for p in list(names):
        names.append(p[len("/usr"):] if p.startswith("/usr/") else "/usr" + p)
    return names


def owners(paths):
    """{path: package} for each of the paths a package holds, asked of dpkg in one call."""
    wanted = sorted({name for path in paths for name in candidates(path)})
    # A path no package holds only makes dpkg's status 1; the others are still listed.
    out = subprocess.run(["dpkg", "-S", *wanted], capture_output=True, text=True).stdout
    held = {}
    for line in out.splitlines():
        # "libfoo1:amd64: /usr/lib/..." ("pkg1, pkg2: /dir" for a shared folder); a diversion
        # line says "diversion by".
        if line.startswith("diversion"):
            continue
        packages, _, path = line.rpartition(": ")
        held.setdefault(path, packages.split(",")[0].split(":")[0].strip())
    return {path: next((held[n] for n in candidates(path) if n in held), None) for path in paths}


def packages_needed(binary):
    paths = found_paths(binary)
    needed = needed_names(binary)
    held = owners([paths[name] for name in needed if name in paths])
    packages = {}
    problems = []
    for name in needed:
        if name not in paths:
            problems.append(f"{name} is not found (ldd)")
            continue
        package = held[paths[name]]
        if package is None:
            problems.append(f"{paths[name]} belongs to no package")
        else:
            packages.setdefault(package, []).append(name)
    return packages, problems


def main():
    list_path, player, *modules = sys.argv[1:]
    if not all(shutil.which(tool) for tool in ("ldd", "dpkg", "objdump")):
        print("ldd, dpkg or objdump is missing: skipped")
        return 77
    try:
        listed = read_list(list_path)
    except ValueError as error:
        print(error)
        return 1
    failed = 0
    player_packages, problems = packages_needed(player)
    files = [(player, player_packages, problems)]
    for module in modules:
        needed, problems = packages_needed(module)
        files.append((module, {p: n for p, n in needed.items() if p not in player_packages},
                      problems))
    sections = set(listed)
    for path, needed, problems in files:
        name = os.path.basename(path)
        for problem in problems:
            print(f"{name}: {problem}")
            failed = 1
        section = listed.get(name)
        if section is None:
            print(f"{list_path} has no section [{name}]")
            failed = 1
            continue
        sections.discard(name)
        libraries = {p for p, (held, _) in section.items() if held is None}
        for package in sorted(set(needed) - libraries):
            print(f"[{name}] lacks {package} (for {', '.join(needed[package])})")
            failed = 1
        is_module = path != player
        for package in sorted(libraries & set(needed)):
            named = section[package][1]
            if not named and not is_module:
                continue
            if sorted(named) != sorted(needed[package]):
                print(f"[{name}] {package} names the libraries {' '.join(named) or 'none'}, but "
                      f"{name} is linked with {' '.join(needed[package])} of it")
                failed = 1
        for package in sorted(libraries - set(needed)):
            print(f"[{name}] names {package}, which {name} is not linked with"
                  + (" (the player's section has it)" if package in player_packages else ""))
            failed = 1
        files_held = {p: held for p, (held, _) in section.items() if held is not None}
        owned = owners(list(files_held.values()))
        for package, path in files_held.items():
            if owned[path] != package:
                print(f"[{name}] {package}: {path} is not that package's (dpkg -S)")
                failed = 1
    for name in sorted(sections):
        print(f"{list_path} has a section [{name}] for no built file")
        failed = 1
    if failed == 0:
        print(f"{list_path} names what {len(files)} built files need")
    return failed


if __name__ == "__main__":
    sys.exit(main())
