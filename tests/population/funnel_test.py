#!/usr/bin/env python3
"""A small population played through the real game, and its funnel read back.

    funnel_test.py TIMBERLINE_EXE

scripts/population plays 24 seeded players; scripts/funnel reads their analytics with its
SQL. The test counts the same figures again from the analytics lines by walking each
player's events in order (no SQL), and holds the funnel to them, to the players' own
record (players.csv) and to what the game's order of levels implies.
"""
import csv
import json
import os
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
exe = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(*cmd):
    r = subprocess.run(cmd, capture_output=True, text=True)
    if r.returncode != 0:
        print(r.stdout, r.stderr)
        sys.exit(f"{cmd[0]} exited {r.returncode}")
    return r.stdout


def events_of(folder):
    """The player's (event, param) in order, rotated files first; time stamps dropped."""
    names = sorted((f for f in os.listdir(folder) if f.startswith("analytics.jsonl.")), reverse=True)
    names += ["analytics.jsonl"] if os.path.exists(os.path.join(folder, "analytics.jsonl")) else []
    out = []
    for n in names:
        with open(os.path.join(folder, n)) as f:
            out += [(e["event"], e["param"]) for e in map(json.loads, f)]
    return out


def param(text, key):
    for pair in text.split("|")[1:]:
        k, _, v = pair.partition(",")
        if k == key:
            return v
    return None


def expected(players):
    """Per level: the funnel's columns, counted by walking each player's events."""
    rows = {}

    def row(level):
        return rows.setdefault(level, {k: set() for k in ("entered", "won", "lost_axes", "lost_bomb", "revived",
                                                          "interstitial")} | {"left_here": 0, "wins": []})

    for player, evs in players.items():
        last_win, last_enter = None, None
        for i, (name, text) in enumerate(evs):
            if name.startswith("level") and "_" in name and name[5:name.index("_")].isdigit():
                level, what = int(name[5:name.index("_")]), name[name.index("_") + 1:]
                if what == "enter":
                    row(level)["entered"].add(player)
                    last_enter = level
                elif what == "success":
                    row(level)["won"].add(player)
                    last_win = level
                elif what == "fail":
                    bomb = i + 1 < len(evs) and evs[i + 1][0] == f"level{level}_bomb"
                    row(level)["lost_bomb" if bomb else "lost_axes"].add(player)
            elif name == "um_plus_game_bonus":
                row(int(param(text, "game_level")))["revived"].add(player)
            elif name == "iner_trigger" and last_win is not None:
                row(last_win)["interstitial"].add(player)
            elif name == "um_plus_game_level" and param(text, "game_status") == "1":
                row(int(param(text, "game_level")))["wins"].append(float(param(text, "game_duration")) / 1000)
        if last_enter is not None:
            row(last_enter)["left_here"] += 1
    return rows


# The guide shows the query the funnel runs, as it is.
with open(os.path.join(ROOT, "docs", "publisher.md")) as f:
    guide = f.read()
with open(os.path.join(ROOT, "tools", "funnel", "funnel.sql")) as f:
    query = f.read()
check("<!-- funnel query: tools/funnel/funnel.sql -->\n```sql\n" + query + "```" in guide,
      "docs/publisher.md shows tools/funnel/funnel.sql as it is")

with tempfile.TemporaryDirectory(prefix="timberline-funnel-") as tmp:
    pop, out = os.path.join(tmp, "pop"), os.path.join(tmp, "out")
    n = 24
    run(os.path.join(ROOT, "scripts", "population"), str(n), "--out", pop, "--seed", "5", "--jobs", "4", "--exe", exe)
    run(os.path.join(ROOT, "scripts", "funnel"), "--out", out, pop)
    players = {os.path.join(pop, d): events_of(os.path.join(pop, d)) for d in sorted(os.listdir(pop))
               if d.startswith("player-")}
    check(len(players) == n, f"{n} player folders")
    want = expected(players)
    with open(os.path.join(out, "funnel.csv")) as f:
        got = {int(r["level"]): r for r in csv.DictReader(f)}
    check(sorted(got) == sorted(k for k, v in want.items() if v["entered"]), "one row per level entered")
    for level, w in want.items():
        g = got.get(level)
        if not g:
            continue
        for col in ("entered", "won", "lost_axes", "lost_bomb", "revived", "interstitial"):
            check(int(g[col]) == len(w[col]), f"level {level} {col}: funnel {g[col]}, analytics {len(w[col])}")
        check(int(g["left_here"]) == w["left_here"], f"level {level} left_here {g['left_here']} != {w['left_here']}")
        median = statistics.median(w["wins"]) if w["wins"] else None  # the funnel rounds it to 0.1 s
        check((g["median_win_s"] == "" and median is None) or
              (median is not None and abs(float(g["median_win_s"]) - median) <= 0.05 + 1e-6),
              f"level {level} median win {g['median_win_s']} != {median}")

    # Levels come in order: a level is entered only by those who won the one before.
    levels = sorted(got)
    check(int(got[1]["entered"]) == n, "every player enters level 1")
    for a, b in zip(levels, levels[1:]):
        check(b == a + 1, f"no level skipped after {a}")
        check(int(got[b]["entered"]) <= int(got[a]["won"]), f"level {b} entered by at most level {a}'s winners")
    check(sum(int(r["left_here"]) for r in got.values()) == n, "every player left the game at one level")
    # A player who left at a lose panel left at that level.
    with open(os.path.join(pop, "players.csv")) as f:
        record = list(csv.DictReader(f))
    check(len(record) == n, "players.csv has every player")
    left = {}
    for r in record:
        if r["ended"].startswith("left after a loss at level "):
            level = int(r["ended"].rsplit(" ", 1)[1])
            left[level] = left.get(level, 0) + 1
    for level, count in left.items():
        check(int(got[level]["left_here"]) >= count, f"level {level}: {count} left at its lose panel")
    check(any(int(r["sessions"]) > 1 for r in record), "players come back for more sessions")
    with open(os.path.join(out, "funnel.png"), "rb") as f:
        check(f.read(8) == b"\x89PNG\r\n\x1a\n", "the chart is a PNG")

print(f"funnel: {0 if failures else 1} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
