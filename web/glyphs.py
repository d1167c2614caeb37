#!/usr/bin/python3
"""Prints every character the game can show: the string tables, the level files and the
texts in the code, plus printable Latin. The browser build cuts its CJK face to these."""
import json
import pathlib
import sys

root = pathlib.Path(sys.argv[1])
chars = {chr(c) for c in range(0x20, 0x7F)} | {chr(c) for c in range(0xA0, 0x180)}
chars |= set("‘’“”…–—·•×→←↑↓★☆♪✓✗©®™€")
sources = list((root / "assets/Resources").rglob("*.txt")) + list((root / "assets").rglob("*.json"))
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
    chars |= {c for c in text if ord(c) >= 0x80 and c.isprintable()}
sys.stdout.write("".join(sorted(chars)))
