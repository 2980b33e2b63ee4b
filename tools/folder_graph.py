#!/usr/bin/env python3
"""The include graph of the program's folders.

Prints each top folder and the folders whose headers it includes ("x/y.h"
and "x/z/y.h" name folder x; a folder's subfolders, such as win32/peers, are
part of it), and fails where the graph has a cycle: a folder that, through
its includes, reaches back to itself. The tests, benchmarks and fuzz targets
include everything and are left out, and so is any folder without sources
of its own at its top (a build tree).

    tools/folder_graph.py [ROOT]
"""

import pathlib
import re
import sys

LEFT_OUT = {"tests", "bench", "fuzz", "build", "docs", "cmake"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(relative: pathlib.PurePosixPath) -> str:
    return relative.parts[0]


def include_graph(root: pathlib.Path) -> dict[str, set[str]]:
    folders = {
        p.name
        for p in root.iterdir()
        if p.is_dir() and not p.name.startswith(".") and any(f.suffix in {".h", ".cpp"} for f in p.iterdir())
    } - LEFT_OUT
    graph: dict[str, set[str]] = {}
    for path in sorted(p for folder in folders for p in (root / folder).rglob("*")):
        relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
        if path.suffix not in {".h", ".cpp"}:
            continue
        here = folder_of(relative)
        targets = graph.setdefault(here, set())
        for name in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            included = pathlib.PurePosixPath(name)
            if len(included.parts) > 1 and included.parts[0] in folders:
                there = folder_of(included)
                if there != here:
                    targets.add(there)
    return graph


def find_cycle(graph: dict[str, set[str]]) -> list[str]:
    """One cycle of the graph as the folders along it, the first one last
    again; empty where there is none."""
    state: dict[str, int] = {}  # 1: on the path walked now, 2: done
    path: list[str] = []

    def walk(folder: str) -> list[str]:
        state[folder] = 1
        path.append(folder)
        for target in sorted(graph.get(folder, ())):
            if state.get(target) == 1:
                return path[path.index(target):] + [target]
            if target not in state:
                found = walk(target)
                if found:
                    return found
        path.pop()
        state[folder] = 2
        return []

    for folder in sorted(graph):
        if folder not in state:
            found = walk(folder)
            if found:
                return found
    return []


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    graph = include_graph(root)
    for folder in sorted(graph):
        print(f"{folder} -> {' '.join(sorted(graph[folder])) or '(nothing)'}")
    cycle = find_cycle(graph)
    if cycle:
        print("cycle: " + " -> ".join(cycle))
        return 1
    print("no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
