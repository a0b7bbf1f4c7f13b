#!/usr/bin/env python3
"""The Python module beside what Python offers, in one run:
- on a 16 MiB str of mixed text (lines of 5 to 60 characters: 60% Chinese,
  35% ASCII, 5% full-width punctuation): uescape.convert, own and window
  escapes, beside json.dumps (which escapes what is not ASCII) and a plain
  Python loop that writes own escapes;
- on one million str of 20 characters: calls a second of
  uescape.convert(s, escapes="own") beside s.encode("unicode_escape").
Prints MB/s of the text's UTF-8 and calls a second, the best of five.

    python3 bench/python_bench.py   (with the module uescape importable)
"""
import json
import random
import time

import uescape


def best(what, tries=5):
    times = []
    for _ in range(tries):
        start = time.perf_counter()
        what()
        times.append(time.perf_counter() - start)
    return min(times)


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


rng = random.Random(2026)
text = mixed_text(16 << 20, rng)
size = len(text.encode())
print(f"{size / 1e6:.1f} MB of mixed text (UTF-8), {len(text)} characters; best of five\n")
print(f"| {'converter':<44} | {'MB/s':>8} | {'× json.dumps':>12} |")
print(f"|{'-' * 46}|{'-' * 10}|{'-' * 14}|")
rows = [
    ("uescape.convert(text, escapes=\"own\")", lambda: uescape.convert(text, escapes="own")),
    ("uescape.convert(text) (the window's)", lambda: uescape.convert(text)),
    ("json.dumps(text)", lambda: json.dumps(text)),
    ("a plain Python loop (own escapes)", lambda: plain_loop(text)),
]
rates = {name: size / best(call, 3 if "loop" in name else 5) / 1e6 for name, call in rows}
for name, rate in rates.items():
    print(f"| {name:<44} | {rate:8.1f} | {rate / rates['json.dumps(text)']:12.2f} |")

strings = ["".join(rng.choice("中文测试ab12，") for _ in range(20)) for _ in range(1_000_000)]
own = best(lambda: [uescape.convert(s, escapes="own") for s in strings], 3)
python = best(lambda: [s.encode("unicode_escape") for s in strings], 3)
print(f"\n| {'one million str of 20 characters':<44} | {'calls/s':>10} |")
print(f"|{'-' * 46}|{'-' * 12}|")
for name, seconds in [('uescape.convert(s, escapes="own")', own), ('s.encode("unicode_escape")', python)]:
    print(f"| {name:<44} | {1e6 / seconds:10.0f} |")
