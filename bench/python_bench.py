#!/usr/bin/env python3
"""The Python module beside what Python offers, in one run:
- on one million str of 20 characters mixing Chinese and ASCII (a column,
  a log line, a key): calls a second of uescape.convert, own and window
  escapes, beside s.encode("unicode_escape"), json.dumps(s) and
  s.encode("ascii", "backslashreplace"); uescape.decode beside
  b.decode("unicode_escape") on the same escapes as bytes; and
  s.encode("uescape-own") through the codec registry;
- on a 16 MiB str of mixed text (lines of 5 to 60 characters: 60% Chinese,
  35% ASCII, 5% full-width punctuation): uescape.convert, own and window
  escapes, beside json.dumps (which escapes what is not ASCII), a plain
  Python loop that writes own escapes and, given its path, the filter
  uescape-cli on one thread on the same bytes (a file, to /dev/null).
The rows of each table are timed in turns, round after round, and each
keeps its best round, so that a machine busy with other work slows them
alike.

    python3 bench/python_bench.py [UESCAPE_CLI]   (with the module uescape importable)
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

import uescape


def best_in_turns(rows, rounds):
    """Seconds of the best round of each row, the rows taken in turns."""
    best = {name: float("inf") for name, _ in rows}
    for _ in range(rounds):
        for name, what in rows:
            start = time.perf_counter()
            what()
            best[name] = min(best[name], time.perf_counter() - start)
    return best


def mixed_text(size, rng):
    chinese = [chr(c) for c in range(0x4E00, 0x4E00 + 3000)]
    ascii_letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 "
    punctuation = "，。！？；："
    lines, total = [], 0
    while total < size:
        line = "".join(rng.choice(chinese) if (r := rng.random()) < 0.6 else
                       rng.choice(ascii_letters) if r < 0.95 else rng.choice(punctuation)
                       for _ in range(rng.randint(5, 60))) + "\n"
        lines.append(line)
        total += len(line.encode())
    return "".join(lines)


def plain_loop(text):
    return "".join(c if ord(c) < 0x80 else "\\u%04X" % ord(c) for c in text)


def table(title, unit, rows, rates, peers):
    print(f"| {title:<52} | {unit:>10} | " + " | ".join(f"{'× ' + peer:>16}" for peer in peers) + " |")
    print(f"|{'-' * 54}|{'-' * 12}|" + "|".join("-" * 18 for _ in peers) + "|")
    for name, _ in rows:
        rate = rates[name]
        print(f"| {name:<52} | {rate:10.2f} | " + " | ".join(f"{rate / rates[peer]:16.2f}" for peer in peers) + " |")
    print()


cli = sys.argv[1] if len(sys.argv) > 1 else None
rng = random.Random(2026)
strings = ["".join(rng.choice("中文测试ab12，") for _ in range(20)) for _ in range(1_000_000)]
escapes = [uescape.convert(s, escapes="own") for s in strings]
escape_bytes = [e.encode() for e in escapes]
convert, decode = uescape.convert, uescape.decode
dumps = json.dumps
print(f"Python {sys.version.split()[0]}; one million str of 20 characters; best of seven rounds\n")
rows = [
    ('uescape.convert(s, escapes="own")', lambda: [convert(s, escapes="own") for s in strings]),
    ("uescape.convert(s) (the window's)", lambda: [convert(s) for s in strings]),
    ('s.encode("unicode_escape")', lambda: [s.encode("unicode_escape") for s in strings]),
    ("json.dumps(s)", lambda: [dumps(s) for s in strings]),
    ('s.encode("ascii", "backslashreplace")', lambda: [s.encode("ascii", "backslashreplace") for s in strings]),
    ('s.encode("uescape-own") (the codec registry)', lambda: [s.encode("uescape-own") for s in strings]),
    ("uescape.decode(e) (own escapes, a str)", lambda: [decode(e) for e in escapes]),
    ('b.decode("unicode_escape") (the same, bytes)', lambda: [b.decode("unicode_escape") for b in escape_bytes]),
]
seconds = best_in_turns(rows, 7)
rates = {name: len(strings) / seconds[name] / 1e6 for name, _ in rows}
table("one million str of 20 characters", "M calls/s", rows[:6], rates,
      ['s.encode("unicode_escape")', "json.dumps(s)", 's.encode("ascii", "backslashreplace")'])
table("decoding the same texts' own escapes", "M calls/s", rows[6:], rates,
      ['b.decode("unicode_escape") (the same, bytes)'])

text = mixed_text(16 << 20, rng)
data = text.encode()
size = len(data)
folder = tempfile.mkdtemp(prefix="uescape-bench-")
path = os.path.join(folder, "mixed.txt")
with open(path, "wb") as file:
    file.write(data)
print(f"{size / 1e6:.1f} MB of mixed text (UTF-8), {len(text)} characters; best of five rounds\n")
rows = [
    ('uescape.convert(text, escapes="own")', lambda: uescape.convert(text, escapes="own")),
    ("uescape.convert(text) (the window's)", lambda: uescape.convert(text)),
    ('uescape.convert(bytes, escapes="own")', lambda: uescape.convert(data, escapes="own")),
    ("json.dumps(text)", lambda: json.dumps(text)),
]
if cli:
    rows.append(("uescape-cli --escapes=own --threads 1 (a file)", lambda: subprocess.run(
        [cli, "--escapes=own", "--threads", "1", path], stdout=subprocess.DEVNULL, check=True)))
seconds = best_in_turns(rows, 5)
seconds["a plain Python loop (own escapes)"] = best_in_turns([("loop", lambda: plain_loop(text))], 1)["loop"]
rows.append(("a plain Python loop (own escapes)", None))
rates = {name: size / seconds[name] / 1e6 for name, _ in rows}
peers = ["json.dumps(text)"] + (["uescape-cli --escapes=own --threads 1 (a file)"] if cli else [])
table("one text of 16 MiB", "MB/s", rows, rates, peers)
os.remove(path)
os.rmdir(folder)
