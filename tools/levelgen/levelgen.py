#!/usr/bin/env python3
"""Draws candidate levels for the chapter files and keeps the ones the level checker proves.

A level is a small maze: rooms on even grid places joined by corridors, with a few extra
openings for loops, and the kinds of a level spread over it. Each candidate is written to a
chapter file of its own and handed to levelcheck; the first seed whose level passes and
meets the wanted size and length wins. Seeds are fixed, so a run repeats.

  levelgen.py LEVELCHECK RECIPES.json > levels.txt

levels.json beside this file holds the recipes and seeds of the shipped chapter files (the
first four levels and the first two of the second chapter are drawn by hand).

RECIPES.json is a list of levels: {"rooms": [w, h], "loops": n, "colours": n, "neutral": n,
"mean": n, "kinds": ["BB", ...], "starts": n, "exit": "XX" (labyrinths only),
"m": n, "filler": "RO", "special": "rainbow", "min_moves": n,
"min_cells": n, "max_states": n, "seed": n, "tries": n}.
"""
import json
import random
import re
import subprocess
import sys
import tempfile
import os

COLOURS = ["red", "blue", "green", "yellow", "orange", "purple"]


def maze(w, h, loops, rng):
    """Cells of a maze of w x h rooms: a set of (row, col) on a (2h-1) x (2w-1) grid."""
    cells = {(2 * r, 2 * c) for r in range(h) for c in range(w)}
    seen = {(0, 0)}
    stack = [(0, 0)]
    walls = []
    while stack:
        r, c = stack[-1]
        options = [(r + dr, c + dc) for dr, dc in ((0, 1), (1, 0), (0, -1), (-1, 0))
                   if 0 <= r + dr < h and 0 <= c + dc < w and (r + dr, c + dc) not in seen]
        if not options:
            stack.pop()
            continue
        nr, nc = rng.choice(options)
        cells.add((r + nr, c + nc))
        seen.add((nr, nc))
        stack.append((nr, nc))
    for r in range(h):
        for c in range(w):
            for dr, dc in ((0, 1), (1, 0)):
                if r + dr < h and c + dc < w and (r + r + dr, c + c + dc) not in cells:
                    walls.append((r + r + dr, c + c + dc))
    rng.shuffle(walls)
    for wall in walls[:loops]:
        cells.add(wall)
    return cells


def render(cells, kinds, rows, cols):
    lines = []
    for r in range(rows):
        lines.append("-".join(kinds.get((r, c), "NN" if (r, c) in cells else "") if (r, c) in cells else ""
                              for c in range(cols)))
    return "\n".join(lines)


def neighbours(cells, place):
    r, c = place
    return [p for p in ((r, c - 1), (r, c + 1), (r - 1, c), (r + 1, c)) if p in cells]


def distances(cells, source):
    dist = {source: 0}
    todo = [source]
    for place in todo:
        for n in neighbours(cells, place):
            if n not in dist:
                dist[n] = dist[place] + 1
                todo.append(n)
    return dist


def connected(cells):
    return not cells or len(distances(cells, next(iter(cells)))) == len(cells)


def candidate(recipe, seed):
    rng = random.Random(seed)
    w, h = recipe["rooms"]
    cells = maze(w, h, recipe.get("loops", 0), rng)
    rows, cols = 2 * h - 1, 2 * w - 1
    kinds = {}
    free = sorted(cells)
    rng.shuffle(free)

    def take(code, allowed=lambda place: True):
        for place in free:
            if allowed(place):
                free.remove(place)
                kinds[place] = code
                return True
        return False

    # The start and the goal (a labyrinth's exit, else the first colour) at the two ends of
    # the maze's longest way, so that no level is over in a few steps.
    far = distances(cells, free[0])
    end_a = max(far, key=lambda p: (far[p], p))
    far = distances(cells, end_a)
    end_b = max(far, key=lambda p: (far[p], p))
    starts = recipe.get("starts", 1)
    free.remove(end_a)
    kinds[end_a] = "SS"
    goal = recipe.get("exit") or (COLOURS[0] if recipe.get("colours", 0) else None)
    if goal:
        free.remove(end_b)
        kinds[end_b] = goal
    # Further starts lie far from the goal too.
    far = distances(cells, end_b)
    for _ in range(starts - 1):
        take("SS", lambda p: far[p] * 4 >= far[end_a] * 3)
    for k in range(recipe.get("colours", 0)):
        for _ in range(2 - (k == 0 and goal == COLOURS[0])):
            take(COLOURS[k])
    # Broken and eject cells never split the maze: the player crosses a broken cell once and
    # never steps on an eject, and the rest must hold together without them.
    walls = set()
    for code in recipe.get("kinds", []):
        if code in ("BB", "EJ"):
            ok = take(code, lambda p: connected(cells - walls - {p}) and
                      (code != "EJ" or all(kinds.get(n) != "AU" for n in neighbours(cells, p))))
            if not ok:
                return None
            walls.add(next(p for p, c in kinds.items() if c == code and p not in walls))
        elif code == "AU":
            if not take(code, lambda p: all(kinds.get(n) != "EJ" for n in neighbours(cells, p))):
                return None
        elif not take(code):
            return None
    for _ in range(recipe.get("mean", 0)):
        if not take("MM"):
            return None
    # Cells left over are neutral, up to "neutral" of them; the rest take the filler kind.
    neutral = recipe.get("neutral", len(free))
    for k, place in enumerate(free):
        kinds[place] = "NN" if k < neutral else recipe.get("filler", "NN")
    return render(cells, kinds, rows, cols)


def check(levelcheck, text, t=None, special=None, m=None):
    attr = (f' m="{m}"' if m else "") + (f' t="{t}"' if t else "")
    key = 0 if special else 1
    xml = (f'<chapters><chapter name="c" key="1"><levels><level key="{key}" hideMap="0"{attr}>\n'
           f'{text}\n</level></levels></chapter></chapters>')
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, (special or "chapters") + ".chap")
        with open(path, "w") as f:
            f.write(xml)
        run = subprocess.run([levelcheck, "--levels", "1", path], capture_output=True, text=True, timeout=120)
    return run.returncode, run.stdout + run.stderr


def main():
    levelcheck, recipe_path = sys.argv[1], sys.argv[2]
    recipes = json.load(open(recipe_path))
    for n, recipe in enumerate(recipes):
        found = False
        for seed in range(recipe.get("seed", 0), recipe.get("seed", 0) + recipe.get("tries", 300)):
            text = candidate(recipe, seed)
            if text is None:
                continue
            cells = sum(1 for line in text.split("\n") for c in line.split("-") if c.strip())
            if cells < recipe.get("min_cells", 0) or cells > recipe.get("max_cells", 999):
                continue
            t = recipe.get("t")
            code, out = check(levelcheck, text, t, recipe.get("special"), recipe.get("m"))
            slow = re.search(r"takes ([0-9.]+) s, more than half", out)
            if code != 0 and slow and not t and not re.search(r"cannot be won|dead end", out):
                gather = max(float(x) for x in re.findall(r"takes ([0-9.]+) s, more than half", out))
                t = int((2 * gather + 1) / 1.045) + 2
                code, out = check(levelcheck, text, t, recipe.get("special"), recipe.get("m"))
            m = re.search(r"fastest win (\d+)(?:-(\d+))? moves \(at best (\d+)\)", out)
            if code != 0 or not m:
                continue
            states = int(re.search(r"(\d+) states", out).group(1))
            if states > recipe.get("max_states", 300000):
                continue
            lucky = int(m.group(3))
            if lucky < recipe.get("min_moves", 0) or lucky > recipe.get("max_moves", 9999):
                continue
            print(f"<!-- {recipe.get('id', n)} seed {seed} t={t} m={recipe.get('m')}: {out.strip().splitlines()[0].split(': ', 1)[1]} -->")
            print(text)
            print()
            sys.stdout.flush()
            found = True
            break
        if not found:
            print(f"<!-- {recipe.get('id', n)}: nothing found -->")
            sys.stdout.flush()


if __name__ == "__main__":
    main()
