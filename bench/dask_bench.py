#!/usr/bin/env python3
"""The README's Dask example at scale, with one worker process and with
two, on this machine: own escapes of a folder of 64 files of 1 MiB each,
a file a task, and of one file of 64 MiB read in blocks of 4 MiB of whole
lines (dask.bag.read_text), each written back as the filter writes it;
and, to show what the lines cost, the same blocks read as bytes
(dask.bytes.read_bytes with a line feed as the delimiter).
Prints MB/s of the input's UTF-8, the best of three, beside one call of
uescape.convert in this process on the same bytes.

    python3 bench/dask_bench.py   (with the module uescape importable)
"""
import glob
import logging
import os
import random
import shutil
import tempfile
import time

import dask
import dask.bag
import dask.bytes
from dask.distributed import Client, LocalCluster, wait

import uescape

TIMEOUT = 600


def convert_file(path):
    with open(path, "rb") as source:
        escapes = uescape.convert(source.read(), escapes="own")
    target = path + ".escaped"
    with open(target, "w", encoding="ascii", newline="") as file:
        file.write(escapes)
    return len(escapes)


def convert_lines(lines):
    # A block's lines in one call: the same escapes as a call a line.
    return [uescape.convert("".join(lines), escapes="own")]


def mixed_lines(size, rng):
    chinese = [chr(c) for c in range(0x4E00, 0x4E00 + 3000)]
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789 "
    lines, total = [], 0
    while total < size:
        line = "".join(rng.choice(chinese) if rng.random() < 0.6 else rng.choice(letters)
                       for _ in range(rng.randint(5, 60))) + "\n"
        lines.append(line)
        total += len(line.encode())
    return "".join(lines).encode()


def best(what, tries=3):
    times = []
    for _ in range(tries):
        start = time.perf_counter()
        what()
        times.append(time.perf_counter() - start)
    return min(times)


def main():
    rng = random.Random(2026)
    folder = tempfile.mkdtemp(prefix="uescape-dask-bench-")
    try:
        texts = os.path.join(folder, "texts")
        os.mkdir(texts)
        piece = mixed_lines(1 << 20, rng)
        for n in range(64):
            with open(os.path.join(texts, f"{n:02}.txt"), "wb") as file:
                file.write(piece)
        big = os.path.join(folder, "big.txt")
        with open(big, "wb") as file:
            for _ in range(64):
                file.write(piece)
        size = 64 * len(piece)
        paths = sorted(glob.glob(os.path.join(texts, "*.txt")))

        def in_this_process():
            with open(big, "rb") as source:
                uescape.convert(source.read(), escapes="own")

        print(f"{size / 1e6:.1f} MB of mixed text (UTF-8), {os.cpu_count()} cores; best of three\n")
        print(f"| {'work':<58} | {'MB/s':>8} |")
        print(f"|{'-' * 60}|{'-' * 10}|")
        print(f"| {'one call of uescape.convert in this process (no cluster)':<58} | "
              f"{size / best(in_this_process) / 1e6:8.1f} |")
        for workers in (1, 2):
            with LocalCluster(n_workers=workers, threads_per_worker=1, host="127.0.0.1", dashboard_address=None,
                              silence_logs=logging.ERROR) as cluster, Client(cluster, timeout=TIMEOUT) as client:

                def folder_of_files():
                    done = client.map(convert_file, paths, pure=False)
                    wait(done, timeout=TIMEOUT)

                def blocks_of_lines():
                    lines = dask.bag.read_text(big, blocksize="4MiB", encoding="utf-8", linedelimiter="\n")
                    blocks = client.compute(lines.map_partitions(convert_lines)).result(timeout=TIMEOUT)
                    with open(big + ".escaped", "w", encoding="ascii", newline="") as file:
                        file.writelines(blocks)

                def blocks_of_bytes():
                    # The same blocks of whole lines as bytes, not cut into
                    # a list of lines first.
                    _, blocks = dask.bytes.read_bytes(big, delimiter=b"\n", blocksize="4MiB")
                    converted = [dask.delayed(uescape.convert)(block, escapes="own") for block in blocks[0]]
                    parts = client.compute(converted)
                    wait(parts, timeout=TIMEOUT)
                    with open(big + ".escaped", "w", encoding="ascii", newline="") as file:
                        file.writelines(client.gather(parts))

                for name, what in [(f"a folder of 64 files, {workers} worker(s)", folder_of_files),
                                   (f"one file in blocks of lines (read_text), {workers} worker(s)", blocks_of_lines),
                                   (f"the same blocks as bytes (read_bytes), {workers} worker(s)", blocks_of_bytes)]:
                    print(f"| {name:<58} | {size / best(what) / 1e6:8.1f} |")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
