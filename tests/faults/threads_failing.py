#!/usr/bin/env python3
"""The filter's threads failing together, with the preloaded library of
fail_calls.c:

- memory that runs out for good: every allocation from the Nth on fails,
  on every thread at once, for N across a clean run's allocations, in
  `--threads=5 --escapes=own -o target.txt` of 40 MB. Each run ends exact
  (status 0, the clean run's bytes) or cleanly: status 1, one message,
  target.txt as it was and no temporary file left;
- threads that cannot start: the Nth pthread_create failing, the first
  worker's among them. Each run must end, exact, within a few seconds (a
  filter that waits for workers that never started hangs: it must fail
  here at once, not after the suite's long timeouts).

    threads_failing.py PROGRAM PRELOAD
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
PRELOAD = os.path.abspath(sys.argv[2])
OLD_TARGET = b"the target, as it was\n"
ARGUMENTS = ["--threads=5", "--escapes=own", "-o", "target.txt", "text.txt"]
# Seconds for a run: many times what one takes, far short of a hang's.
MEMORY_TIMEOUT = 30
START_TIMEOUT = 5


def run(folder, environment, timeout):
    with open(os.path.join(folder, "target.txt"), "wb") as file:
        file.write(OLD_TARGET)
    try:
        result = subprocess.run([PROGRAM, *ARGUMENTS], cwd=folder, capture_output=True, timeout=timeout,
                                env=dict(os.environ, LD_PRELOAD=PRELOAD, **environment))
        status, err = result.returncode, result.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        status, err = f"no end within {timeout} s", ""
    with open(os.path.join(folder, "target.txt"), "rb") as file:
        target = file.read()
    left = sorted(set(os.listdir(folder)) - {"text.txt", "target.txt", "counts.txt"})
    for name in left:
        os.remove(os.path.join(folder, name))
    return status, err, target, left


def verdict(outcome, clean_target):
    status, err, target, left = outcome
    if status == 0:
        return "exact" if (target, err, left) == (clean_target, "", []) else f"status 0, stderr {err!r}, left {left}"
    if status != 1:
        return f"status {status}, stderr {err[-300:]!r}"
    lines = err.splitlines()
    if len(lines) != 1 or not lines[0].startswith("uescape-cli: "):
        return f"status 1 with stderr {err[-300:]!r}"
    if target != OLD_TARGET:
        return "status 1 but the target changed"
    if left:
        return f"status 1 and left behind {left}"
    return "clean"


def main():
    folder = tempfile.mkdtemp(prefix="uescape-threads-failing-")
    failures = []
    try:
        rng = random.Random(40)
        block = "".join(rng.choice(["中", "文", "，", "a", "B", "7", " ", "\r\n", "😀", "\\"]) for _ in range(400_000))
        data = block.encode()
        with open(os.path.join(folder, "text.txt"), "wb") as file:
            for _ in range(-(-(40 << 20) // len(data))):
                file.write(data)
        counts_file = os.path.join(folder, "counts.txt")
        clean = run(folder, {"UESCAPE_FAIL_COUNTS": counts_file}, MEMORY_TIMEOUT)
        if clean[0] != 0:
            print(f"FAILED: the clean run: {clean}")
            return 1
        clean_target = clean[2]
        with open(counts_file) as file:
            counts = {line.split()[0]: int(line.split()[1]) for line in file}
        os.remove(counts_file)

        allocations = counts["malloc"]
        # From each allocation of a clean run on: where the threads start,
        # where they make their buffers, and past the last.
        starts = range(1, allocations + 2)
        tally = {}
        for start in starts:
            outcome = run(folder, {"UESCAPE_FAIL_CALL": "malloc", "UESCAPE_FAIL_FROM": str(start)}, MEMORY_TIMEOUT)
            said = verdict(outcome, clean_target)
            kind = said if said in ("exact", "clean") else "WRONG"
            tally[kind] = tally.get(kind, 0) + 1
            if said not in ("exact", "clean"):
                failures.append(f"every allocation from the {start}th failing: {said}")
        print(f"every allocation from the Nth on failing, {len(starts)} values of N of {allocations}: {tally}")

        for at in range(1, counts["pthread_create"] + 1):
            outcome = run(folder, {"UESCAPE_FAIL_CALL": "pthread_create", "UESCAPE_FAIL_AT": str(at)}, START_TIMEOUT)
            said = verdict(outcome, clean_target)
            print(f"thread {at} of {counts['pthread_create']} cannot start: {said}")
            if said != "exact":
                failures.append(f"thread {at} cannot start: {said}")
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
