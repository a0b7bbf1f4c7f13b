#!/usr/bin/env python3
"""Every call that can fail, failed once: the real filter run over its
paths with a preloaded library (fail_calls.c) that fails one C library
call at a time, the Nth after main for every N up to that call's count in
a clean run; that interrupts every read and write once, or cuts each
short; and under address-space limits. Each run must end exact (status 0,
the clean run's bytes) or cleanly (status 1, one message, what was written
a beginning of the clean run's output, -o's target as it was and nothing
left behind), within its timeout.

    fault_suite.py PROGRAM PRELOAD [--sanitized] [--library-probe PROBE]

With --library-probe, the library's calls too (libuescape/tests/
allocation_probe.c): every allocation failed in turn, each run must exit 0
(each call gave its bytes or UESCAPE_NO_MEMORY, and a stream stayed
usable), not abort.

With --sanitized (a build under AddressSanitizer, whose runtime the
preloaded library then stands in front of), address-space limits, which
the sanitizer's shadow memory does not fit, are left out.
"""
import collections
import os
import random
import resource
import shutil
import subprocess
import sys
import tempfile

PROGRAM = os.path.abspath(sys.argv[1])
PRELOAD = os.path.abspath(sys.argv[2])
SANITIZED = "--sanitized" in sys.argv[3:]
PROBE = (os.path.abspath(sys.argv[sys.argv.index("--library-probe") + 1])
         if "--library-probe" in sys.argv else None)
TIMEOUT = 60 if SANITIZED else 20
# Allocations: every malloc (C++'s operator new goes through it); under a
# sanitizer, whose runtime allocates for itself, operator new alone.
CALLS = ["open", "read", "write", "close", "fsync", "rename", "mkostemp", "fchmod", "fstat", "unlink",
         "new" if SANITIZED else "malloc", "pthread_create"]
OLD_TARGET = b"the target, as it was\n"
# What -i's target holds before each run: Chinese that own escapes change,
# over a megabyte (converted on every core), or a line of escapes that
# --decode changes (one of the small files that go side by side).
OLD_CHINESE_TARGET = "目标，原样。The target, as it was.\n".encode() * 40000
OLD_ESCAPES_TARGET = b"\\u76EE\\u6807 the target, as it was\n"


def make_inputs(folder):
    rng = random.Random(33)
    pieces = ["中", "文", "，", "a", "B", "7", " ", "\r\n", "\n", "€", "😀", "\\"]
    text = "".join(rng.choice(pieces) for _ in range(300000))
    with open(os.path.join(folder, "text.txt"), "wb") as file:
        file.write(text.encode())
    with open(os.path.join(folder, "text.gbk"), "wb") as file:
        file.write(text.replace("😀", "").replace("€", "").encode("gbk"))
    escapes = subprocess.run([PROGRAM, "--escapes=own", "text.txt"], cwd=folder, capture_output=True,
                             check=True).stdout
    with open(os.path.join(folder, "escapes.txt"), "wb") as file:
        file.write(escapes)


# (name, arguments, standard input, whether it writes -o's target)
PATHS = [
    ("a file to standard output", ["text.txt"], None, False),
    ("-o", ["-o", "target.txt", "text.txt"], None, True),
    ("standard input", ["--threads", "1"], "text.txt", False),
    ("code page 936 with --lines", ["-f", "gbk", "--lines", "text.gbk"], None, False),
    ("decoding to -o", ["-d", "-o", "target.txt", "escapes.txt"], None, True),
    ("decoding to code page 936", ["-d", "-t", "gbk", "escapes.txt"], None, False),
    ("own escapes to -o", ["--escapes=own", "-o", "target.txt", "text.txt"], None, True),
    # -i replaces the target itself (whose bytes before the run are the
    # path's fifth item); --check of a file that its conversion leaves as
    # it is reads and lists nothing.
    ("-i", ["--escapes=own", "-i", "target.txt"], None, True, OLD_CHINESE_TARGET),
    ("decoding -i", ["-d", "-i", "target.txt"], None, True, OLD_ESCAPES_TARGET),
    ("--check", ["--escapes=own", "--check", "escapes.txt"], None, False),
]
INPUTS = {"text.txt", "text.gbk", "escapes.txt"}


def run(folder, arguments, stdin, environment=None, limit=None, old=OLD_TARGET):
    with open(os.path.join(folder, "target.txt"), "wb") as file:
        file.write(old)
    env = dict(os.environ, **(environment or {}))
    preexec = (lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit))) if limit else None
    source = open(os.path.join(folder, stdin), "rb") if stdin else subprocess.DEVNULL
    try:
        result = subprocess.run([PROGRAM, *arguments], cwd=folder, stdin=source, capture_output=True, env=env,
                                timeout=TIMEOUT, preexec_fn=preexec)
        status, out, err = result.returncode, result.stdout, result.stderr.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        status, out, err = "timeout", b"", ""
    finally:
        if stdin:
            source.close()
    with open(os.path.join(folder, "target.txt"), "rb") as file:
        target = file.read()
    left = set(os.listdir(folder)) - INPUTS - {"target.txt", "counts.txt"}
    for name in left:  # judged, and gone before the next run
        os.remove(os.path.join(folder, name))
    return status, out, err, target, left


def judge(outcome, clean, writes_target, old=OLD_TARGET):
    """'exact', 'clean' or what was wrong."""
    status, out, err, target, left = outcome
    _, clean_out, _, clean_target, _ = clean
    if status == 0:
        if (out, target, err) == (clean_out, clean_target, ""):
            return "exact"
        return f"status 0 but not the clean run's bytes (stderr {err!r})"
    if status != 1:
        return f"status {status}, stderr {err[-300:]!r}"
    lines = err.splitlines()
    if len(lines) != 1 or not lines[0].startswith("uescape-cli: "):
        return f"status 1 with stderr {err[-300:]!r}"
    if writes_target and target != old:
        return "status 1 but -o's target changed"
    if not clean_out.startswith(out):
        return "status 1 and written what the clean run does not write"
    if left:
        return f"status 1 and left behind {sorted(left)}"
    return "clean"


def least_address_space():
    """The least address space (MiB) in which the program starts at all:
    below it the system's loader cannot map its libraries, before main."""
    for mib in range(1, 256):
        limit = mib << 20
        started = subprocess.run([PROGRAM, "--version"], capture_output=True, timeout=TIMEOUT,
                                 preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_AS, (limit, limit)))
        if started.returncode == 0:
            return mib
    raise RuntimeError("the program does not start in 256 MiB of address space")


def probe_failures(folder, preload, table, failures):
    """The library's calls with each allocation failed in turn."""
    allocation = "new" if SANITIZED else "malloc"
    counts_file = os.path.join(folder, "counts.txt")
    clean = subprocess.run([PROBE], capture_output=True, text=True, timeout=TIMEOUT,
                           env=dict(os.environ, **preload, UESCAPE_FAIL_COUNTS=counts_file))
    if clean.returncode != 0:
        failures.append(f"the library's calls, clean: {clean.stdout}{clean.stderr}")
        return
    with open(counts_file) as file:
        count = {line.split()[0]: int(line.split()[1]) for line in file}[allocation]
    os.remove(counts_file)
    outcomes = table.setdefault(("the library's calls", allocation), collections.Counter())
    for at in range(1, count + 1):
        try:
            result = subprocess.run([PROBE], capture_output=True, text=True, timeout=TIMEOUT,
                                    env=dict(os.environ, **preload, UESCAPE_FAIL_CALL=allocation,
                                             UESCAPE_FAIL_AT=str(at)))
            ended = result.returncode, result.stdout + result.stderr
        except subprocess.TimeoutExpired:
            ended = "timeout", ""
        if ended[0] == 0:
            outcomes["clean"] += 1
        else:
            outcomes["WRONG"] += 1
            failures.append(f"the library's calls, {allocation} {at}: status {ended[0]}, {ended[1][-300:]!r}")


def main():
    folder = tempfile.mkdtemp(prefix="uescape-faults-")
    least = None if SANITIZED else least_address_space()
    table = collections.OrderedDict()  # (path, what) -> Counter of outcomes
    failures = []
    try:
        make_inputs(folder)
        preload = {"LD_PRELOAD": PRELOAD}
        if SANITIZED:
            preload["ASAN_OPTIONS"] = "verify_asan_link_order=0:detect_leaks=1"
        for name, arguments, stdin, writes_target, *target in PATHS:
            old = target[0] if target else OLD_TARGET
            for threads in (["--threads", "1"], []):
                if stdin and not threads:
                    continue
                args = arguments + threads if "--threads" not in arguments else arguments
                path = f"{name} ({'one thread' if threads else 'every core'})"
                counts_file = os.path.join(folder, "counts.txt")
                clean = run(folder, args, stdin, dict(preload, UESCAPE_FAIL_COUNTS=counts_file), old=old)
                if clean[0] != 0:
                    failures.append(f"{path}: the clean run failed: {clean[2]!r}")
                    continue
                with open(counts_file) as file:
                    counts = {line.split()[0]: int(line.split()[1]) for line in file}
                os.remove(counts_file)

                def record(what, outcome):
                    verdict = judge(outcome, clean, writes_target, old)
                    table.setdefault((path, what), collections.Counter())[
                        verdict if verdict in ("exact", "clean") else "WRONG"] += 1
                    if verdict not in ("exact", "clean"):
                        failures.append(f"{path}, {what}: {verdict}")
                    return verdict

                for call in CALLS:
                    for at in range(1, counts.get(call, 0) + 1):
                        record(call, run(folder, args, stdin,
                                         dict(preload, UESCAPE_FAIL_CALL=call, UESCAPE_FAIL_AT=str(at)), old=old))
                for mode in ("eintr", "short"):
                    outcome = run(folder, args, stdin, dict(preload, UESCAPE_FAIL_MODE=mode), old=old)
                    record(f"every read and write {'interrupted' if mode == 'eintr' else 'cut short'}", outcome)
                    if outcome[0] != 0:
                        failures.append(f"{path}, {mode}: must be exact, ended with {outcome[0]} {outcome[2]!r}")
                if writes_target:
                    # The run ended, by memory that another thread cannot
                    # have, just as the temporary file has been made.
                    outcome = run(folder, args, stdin, dict(preload, UESCAPE_FAIL_MODE="end-while-making"), old=old)
                    if record("the run ended as its file is made", outcome) == "exact":
                        failures.append(f"{path}, ended as its file is made: must end cleanly, ended exact")
                if not SANITIZED:
                    # From where the program starts at all, upward, a
                    # mebibyte at a time, past what every core needs.
                    for limit_mib in range(least, least + 48):
                        record("address space limited", run(folder, args, stdin, None, limit_mib << 20, old))
        if PROBE:
            probe_failures(folder, preload, table, failures)
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    # What failed first: where output is cut to its two ends, the table's
    # middle goes, not the reasons.
    for failure in failures[:40]:
        print("FAILED:", failure)
    width = max(len(path) for path, _ in table) + 2
    print(f"{'path':<{width}} {'what failed':<44} {'runs':>5} {'exact':>6} {'clean':>6} {'WRONG':>6}")
    runs = wrong = 0
    for (path, what), outcomes in table.items():
        total = sum(outcomes.values())
        runs += total
        wrong += outcomes["WRONG"]
        print(f"{path:<{width}} {what:<44} {total:5} {outcomes['exact']:6} {outcomes['clean']:6} "
              f"{outcomes['WRONG']:6}")
    if least:
        print(f"the program starts from {least} MiB of address space on")
    print(f"{runs - wrong} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
