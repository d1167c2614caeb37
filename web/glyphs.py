#!/usr/bin/python3
"""Prints every character the game can show in the languages drawn with one bundled face:
the string tables' columns of those languages (and English, every language's fallback),
the table of languages, the level files and the texts in the code, plus printable Latin.
The browser build cuts each face to these.

    glyphs.py SOURCE_DIR [WEB_FACE]     (default: the first language's face)
"""
import json
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
resources = root / "assets/Resources"
table = resources / "localizations/languages.txt"


def languages():
    """(code, column, web face) of each line of the table of languages."""
    rows = []
    for line in table.read_text(encoding="utf-8").splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        f = [x.strip() for x in line.split("|")]
        rows.append((f[0], int(f[2]), f[4]))
    return rows


rows = languages()
face = sys.argv[2] if len(sys.argv) > 2 else rows[0][2]
columns = {1} | {column for _, column, web in rows if web == face}

chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x180)}
chars |= set("‘’“”…–—·•×→←↑↓★☆♪✓✗©®™€")
texts = [table.read_text(encoding="utf-8")]
for path in resources.rglob("*.txt"):
    if path == table:
        continue
    for line in path.read_text(encoding="utf-8", errors="ignore").splitlines():
        if line.strip().startswith("#"):
            texts.append(line)
            continue
        fields = line.split("|")
        texts += [fields[i] for i in range(len(fields)) if i == 0 or i in columns]
sources = list((root / "assets").rglob("*.json"))
for folder in ("app", "content", "game", "screens", "service", "ads", "engine"):
    sources += (root / folder).rglob("*.cpp")
    sources += (root / folder).rglob("*.h")
for path in sources:
    text = path.read_text(encoding="utf-8", errors="ignore")
    if path.suffix == ".json":
        try:  # titles may be written with \u escapes
            text += json.dumps(json.loads(text), ensure_ascii=False)
        except ValueError:
            pass
    texts.append(text)
for text in texts:
    chars |= {c for c in text if ord(c) >= 0x80 and c.isprintable()}
sys.stdout.write("".join(sorted(chars)))
