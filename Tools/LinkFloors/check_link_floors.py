#!/usr/bin/env python3
"""The link-level twin of the include floor check (cmake/AreaFloors.cmake).

Usage: check_link_floors.py --readme README.md AREA:FLOOR:LIBRARY...

Runs nm over each area library and takes "library A has an undefined symbol that only library B defines" as a
call from A to B. A call from an area to one on a higher floor fails the check unless the README lists it under
"Calls that still go up" ("- `From` -> `To`: reason"). Prints every call that goes up and the number of calls.
"""
import re
import subprocess
import sys

ALLOWED_LINE = re.compile(r"^- `([A-Za-z]+)` -> `([A-Za-z]+)`: ")


def read_allowed(readme):
    """The pairs listed under the README's "Calls that still go up" heading."""
    allowed = set()
    inside = False
    with open(readme, encoding="utf-8") as text:
        for line in text:
            if line.startswith("## "):
                inside = line.strip() == "## Calls that still go up"
                continue
            match = ALLOWED_LINE.match(line) if inside else None
            if match:
                allowed.add((match.group(1), match.group(2)))
    return allowed


def read_symbols(library):
    """(defined, undefined): the global symbols the archive defines and those its members leave undefined."""
    output = subprocess.run(["nm", "-g", "-P", library], check=True, capture_output=True, text=True).stdout
    defined, undefined = set(), set()
    for line in output.splitlines():
        fields = line.split()
        if len(fields) < 2 or line.endswith(":"):
            continue
        name, kind = fields[0], fields[1]
        if kind == "U":
            undefined.add(name)
        elif kind not in ("w", "v"):
            defined.add(name)
    return defined, undefined - defined


def find_calls(libraries):
    """{(from, to): [symbols]} over {name: (floor, defined, undefined)}."""
    definers = {}
    for name, (_, defined, _) in libraries.items():
        for symbol in defined:
            definers.setdefault(symbol, []).append(name)
    calls = {}
    for name, (_, _, undefined) in libraries.items():
        for symbol in undefined:
            found = definers.get(symbol, [])
            if len(found) == 1 and found[0] != name:
                calls.setdefault((name, found[0]), []).append(symbol)
    return calls


def demangle(symbols):
    result = subprocess.run(["c++filt"], input="\n".join(symbols), capture_output=True, text=True)
    return result.stdout.splitlines() if result.returncode == 0 else list(symbols)


def main(argv):
    if len(argv) < 3 or argv[0] != "--readme":
        print(__doc__, file=sys.stderr)
        return 2
    readme = argv[1]
    allowed = read_allowed(readme)
    libraries, areas = {}, {}
    for spec in argv[2:]:
        area, floor, path = spec.split(":", 2)
        defined, undefined = read_symbols(path)
        libraries[path] = (int(floor), defined, undefined)
        areas[path] = area
    calls = find_calls(libraries)
    # Libraries of one area (an area's library and the parts it builds on its own) count as that area.
    arrows = {}
    for (source, target), symbols in calls.items():
        if areas[source] != areas[target]:
            arrows.setdefault((areas[source], areas[target]), []).extend(symbols)
    floor_of = {areas[path]: floor for path, (floor, _, _) in libraries.items()}
    upward = sorted(pair for pair in arrows if floor_of[pair[1]] > floor_of[pair[0]])
    failed = False
    for source, target in upward:
        symbols = sorted(arrows[(source, target)])
        listed = (source, target) in allowed
        failed |= not listed
        state = "listed" if listed else "not listed"
        print(f"{source} (floor {floor_of[source]}) -> {target} (floor {floor_of[target]}), {state}: "
              f"{len(symbols)} symbols")
        for shown in demangle(symbols[:5]):
            print(f"    {shown}")
    print(f"{len(arrows)} calls between areas, {len(upward)} of them up")
    if failed:
        print(f"A call runs up to an area above its caller's floor: call up through a hook or table the higher "
              f"area installs at start-up, or name the call under \"Calls that still go up\" in {readme} "
              f"with its reason")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
