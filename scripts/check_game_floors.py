#!/usr/bin/env python3
"""Lists includes between game folders that reach a floor above their own.

Game floors, lowest first: world, player, hud, menus, scenes, stages,
training, bosses, and the assembly on top. A file may include headers of its
own floor and of the floors below it. Prints one line per fault and exits 1
when there is any.
"""
import pathlib
import re
import sys

FLOORS = ["world", "player", "hud", "menus", "scenes", "stages", "training",
          "bosses", "assembly"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"game/([a-z_]+)/([^"]+)"', re.M)


def floor_of(name):
    return FLOORS.index(name) if name in FLOORS else None


def faults(root):
    game = root / "game"
    found = []
    for path in sorted(game.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".c"):
            continue
        rel = path.relative_to(game)
        if len(rel.parts) < 2:
            continue  # main.cpp sits above every floor
        own = floor_of(rel.parts[0])
        if own is None:
            found.append(f"game/{rel}: folder '{rel.parts[0]}' is not a floor")
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        for match in INCLUDE.finditer(text):
            target = floor_of(match.group(1))
            if target is None or target > own:
                line = text.count("\n", 0, match.start()) + 1
                found.append(f"game/{rel}:{line}: {rel.parts[0]} includes "
                             f"game/{match.group(1)}/{match.group(2)}")
    return found


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                        pathlib.Path(__file__).resolve().parent.parent)
    found = faults(root)
    for line in found:
        print(line)
    print(f"{len(found)} include(s) against the floor order", file=sys.stderr)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
