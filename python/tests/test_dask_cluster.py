"""The README's example of UEscape on a Dask cluster, run as a user would
run it: a real LocalCluster of two worker processes on loopback, each of
its three results checked byte for byte against the filter (UESCAPE_CLI).
Every wait in the example is bounded, and so is the example's whole run:
a wrong build fails, it does not hang.

    UESCAPE_CLI=build/release/cli/uescape-cli python3 -m pytest python/tests/test_dask_cluster.py
"""
import os
import random
import signal
import subprocess
import sys

import pytest

CLI = os.environ.get("UESCAPE_CLI")
README = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")


def filter_output(data, *options):
    return subprocess.run([CLI, *options], input=data, capture_output=True, check=True, timeout=60).stdout


def readme_example():
    with open(README, encoding="utf-8") as file:
        text = file.read()
    section = text.split("## Beyond one machine\n", 1)[1]
    return section.split("```python\n", 1)[1].split("```", 1)[0]


def run_bounded(arguments, folder, seconds):
    """Runs the example in a session of its own, so that the cluster's
    processes end with it where it runs out of time."""
    process = subprocess.Popen(arguments, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               encoding="utf-8", start_new_session=True)
    try:
        out, err = process.communicate(timeout=seconds)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate(timeout=30)
        pytest.fail(f"the example did not end within {seconds} s: {err[-2000:]}")
    return process.returncode, out, err


@pytest.mark.skipif(not CLI, reason="UESCAPE_CLI names the filter to compare with")
def test_the_readmes_dask_example_on_a_local_cluster(tmp_path):
    rng = random.Random(37)
    kinds = ["中", "文", "，", "a", "B", "7", " ", "\r\n", "\n", "\r", "😀", "\\", "é", "\\u4E2D"]
    texts = tmp_path / "texts"
    texts.mkdir()
    for n in range(24):
        (texts / f"{n:02}.txt").write_bytes("".join(rng.choice(kinds) for _ in range(rng.randrange(3000))).encode())
    # Past two blocks of 4 MiB, with a byte-order mark first.
    line_kinds = ["中文", "key = 值", "😀", "Ab1", "，。", "\\u4E2D", " "]
    lines = ["".join(rng.choice(line_kinds) for _ in range(rng.randrange(1, 40))) + rng.choice(["\n", "\r\n"])
             for _ in range(120_000)]
    big = ("\ufeff" + "".join(lines)).encode()
    assert len(big) > (8 << 20)
    (tmp_path / "big.txt").write_bytes(big)
    (tmp_path / "example.py").write_text(readme_example(), encoding="utf-8")

    status, out, err = run_bounded([sys.executable, "example.py"], tmp_path, 300)
    assert status == 0, err[-3000:]
    said = out.splitlines()
    assert said[0] == "24 files converted" and said[2] == "1000 rows converted", out + err[-3000:]
    assert said[1].endswith(" blocks converted") and int(said[1].split()[0]) >= 2, out  # cut, not whole
    for path in sorted(texts.iterdir()):
        assert (tmp_path / "escaped" / path.name).read_bytes() == filter_output(path.read_bytes(), "--escapes=own")
    assert (tmp_path / "big.escaped.txt").read_bytes() == filter_output(big, "--escapes=own")
    properties = "".join(f"message.{n} = 第{n}条消息 (message {n})\n" for n in range(1000)).encode()
    assert (tmp_path / "messages.properties").read_bytes() == filter_output(properties, "--escapes=own")
