"""The Python module as a program uses it, installed: each function and
class by hand, against the real filter (UESCAPE_CLI, where the test
command names it) whatever the cuts, the codecs in files, errors, threads
and memory.

    python3 -m pytest python/tests
"""
import codecs
import io
import os
import pydoc
import random
import subprocess
import sys
import threading
import time

import pytest

import uescape

CLI = os.environ.get("UESCAPE_CLI")


def filter_output(data, *options):
    return subprocess.run([CLI, *options], input=data, capture_output=True, check=True, timeout=60).stdout


@pytest.mark.parametrize("text, options, expected", [
    ("A1 中", {}, r"\u00E2\u4E00\u7C14\u4E2D"),
    ("Ab\r\n\nc", {"lines": True}, "\\u00E2\\u0062\n\n\\u0063\n"),
    (b"\xd6\xd0\x80A\r\n\xb0", {"encoding": "gbk"}, r"\u4E2D\u20AC\u00E2\uFFFF"),
    ("key = 中文😀\r\n", {"escapes": "own"}, "key = \\u4E2D\\u6587\\uD83D\\uDE00\r\n"),
    ("\ufeffA1", {"escapes": "own"}, r"\uFEFFA1"),
    (bytearray(b"\xd6\xd0\x80\xff"), {"escapes": "own", "encoding": "gbk"}, r"\u4E2D\u20AC\uF8F5"),
    (memoryview("中".encode()), {}, r"\u4E2D"),
    ("", {}, ""),
])
def test_convert(text, options, expected):
    assert uescape.convert(text, **options) == expected


@pytest.mark.parametrize("text, options, expected", [
    (r"\u4E2D\u6587", {}, "中文"),
    (rb"\uD83D\uDE00 \uD83D x\u12 \\u4E2D", {}, "😀 \\uD83D x\\u12 \\中"),
    (b"\xd6\xd0\\u6587", {"encoding": "gbk"}, "中文"),
    ("", {}, ""),
])
def test_decode(text, options, expected):
    assert uescape.decode(text, **options) == expected


@pytest.mark.skipif(not CLI, reason="UESCAPE_CLI names the filter to compare with")
def test_the_same_bytes_as_the_filter_whatever_the_cuts():
    rng = random.Random(32)
    kinds = ["a", "Z", "7", " ", "\r", "\n", "\r\n", "\\", "\\u4E2D", "中", "，", "é", "😀", "\ufeff", "\uf8f5"]
    for _ in range(40):
        text = "".join(rng.choice(kinds) for _ in range(rng.randrange(400)))
        data = text.encode()
        cuts = sorted(rng.randrange(len(data) + 1) for _ in range(3))
        pieces = [data[a:b] for a, b in zip([0] + cuts, cuts + [len(data)])]
        for options, kwargs in [([], {}), (["--lines"], {"lines": True}), (["--escapes=own"], {"escapes": "own"})]:
            expected = filter_output(data, *options).decode()
            assert uescape.convert(text, **kwargs) == expected
            converter = uescape.Converter(**kwargs)
            assert "".join(converter.convert(piece) for piece in pieces) + converter.finish() == expected
        gbk = text.replace("😀", "").replace("\ufeff", "").replace("\uf8f5", "").encode("gbk")
        assert uescape.convert(gbk, encoding="gbk") == filter_output(gbk, "-f", "gbk").decode()
        escapes = filter_output(data, "--escapes=own")
        expected = filter_output(escapes, "-d").decode()
        decoder = uescape.Decoder()
        assert decoder.decode(escapes[:cuts[0]]) + decoder.decode(escapes[cuts[0]:]) + decoder.finish() == expected


def test_a_short_strs_window_escapes_are_its_utf8s():
    # A short str's escapes come from its code points; the characters that
    # ask for more than their own escape take the way of its UTF-8, which is
    # what they must agree with.
    cases = ["\uf8f5中", "a\uf8f5", "\uf8f5", "\uf8f5\uf8f5a", "\uf8f5\r\nb", "x\ufeffy", "\ufeff", "😀",
             "\x00", "A1 ", "é中，", "a\rb", "\n", "ÿ" * 300, "中" * 1100, ""]
    for text in cases:
        assert uescape.convert(text) == uescape.convert(text.encode()), ascii(text)
        if CLI:
            assert uescape.convert(text) == filter_output(text.encode()).decode(), ascii(text)
    assert uescape.convert("\uf8f5中") == ""  # the lone lead byte takes 中's first byte: a pair the table lacks
    with pytest.raises(UnicodeEncodeError):
        uescape.convert("a\ud800b")


def test_a_stream_cut_at_every_place_gives_the_whole_texts_escapes():
    data = "aB1\r\n中😀é\\u4E2D\r".encode()
    for options in [{}, {"lines": True}, {"escapes": "own"}]:
        whole = uescape.convert(data, **options)
        for cut in range(len(data) + 1):
            converter = uescape.Converter(**options)
            assert converter.convert(data[:cut]) + converter.convert(data[cut:]) + converter.finish() == whole
    escapes = rb"x\uD83D\uDE00\u4E2D\\u12"
    whole = uescape.decode(escapes)
    for cut in range(len(escapes) + 1):
        decoder = uescape.Decoder()
        assert decoder.decode(escapes[:cut]) + decoder.decode(escapes[cut:]) + decoder.finish() == whole


def test_malformed_input_names_its_offset():
    with pytest.raises(UnicodeDecodeError) as error:
        uescape.convert(b"ab\xffcd")
    assert (error.value.start, error.value.encoding) == (2, "utf-8")
    assert "at byte 2" in str(error.value)
    with pytest.raises(UnicodeDecodeError) as error:
        uescape.convert(b"a\xd6\xd0\x81 ", escapes="own", encoding="gbk")
    assert (error.value.start, error.value.encoding) == (3, "gbk")
    # In a stream: counted from the text's start, and the converter is
    # ready for the next text.
    converter = uescape.Converter(escapes="own")
    assert converter.convert(b"abc\xe4\xb8") == "abc"
    with pytest.raises(UnicodeDecodeError, match="at byte 3 "):
        converter.convert(b"x")
    assert converter.convert("中") + converter.finish() == r"\u4E2D"
    with pytest.raises(UnicodeDecodeError, match="at byte 1 "):
        uescape.decode(b"a\xff")


@pytest.mark.parametrize("call, error", [
    (lambda: uescape.convert("a", escapes="java"), ValueError),
    (lambda: uescape.convert("a", escapes="own", lines=True), ValueError),
    (lambda: uescape.convert("a", encoding="latin-1"), ValueError),
    (lambda: uescape.convert("a", encoding="gbk"), ValueError),
    (lambda: uescape.convert(42), TypeError),
    (lambda: uescape.convert("\ud800"), UnicodeEncodeError),
    (lambda: uescape.Converter(escapes="java"), ValueError),
    (lambda: "a".encode("uescape", errors="replace"), ValueError),
])
def test_bad_arguments(call, error):
    with pytest.raises(error):
        call()


def test_codecs():
    assert "中文".encode("uescape") == b"\\u4E2D\\u6587"
    assert b"\\u4E2D".decode("uescape") == "中"
    assert "A中😀".encode("uescape-own") == b"A\\u4E2D\\uD83D\\uDE00"
    assert b"A\\u4E2D\\uD83D\\uDE00".decode("uescape_own") == "A中😀"
    for name in ["uescape", "UEscape", "uescape-own", "uescape_own", "UESCAPE OWN"]:
        assert codecs.lookup(name).name in ("uescape", "uescape-own")
    encoder = codecs.getincrementalencoder("uescape-own")()
    assert encoder.encode("中") == b"\\u4E2D"  # at once, without a final call
    decoder = codecs.getincrementaldecoder("uescape")()
    assert decoder.decode(b"\\u4E") == ""
    assert decoder.decode(b"2D", final=True) == "中"


def test_text_files_written_and_read_with_the_codecs(tmp_path):
    path = tmp_path / "messages.properties"
    with open(path, "w", encoding="uescape-own", newline="") as file:
        file.write("greeting = 你好\n")
        file.flush()
        # Written as the text comes, before the file is closed.
        assert path.read_bytes() == b"greeting = \\u4F60\\u597D\n"
        file.write("bye = 再见😀\n")
    assert path.read_bytes() == b"greeting = \\u4F60\\u597D\nbye = \\u518D\\u89C1\\uD83D\\uDE00\n"
    with open(path, encoding="uescape", newline="") as file:
        assert file.read() == "greeting = 你好\nbye = 再见😀\n"
    with open(path, "w", encoding="uescape") as file:
        file.write("A1")
    assert path.read_bytes() == b"\\u00E2\\u4E00"
    # The classic stream reader and writer too, an escape cut between reads.
    raw = io.BytesIO()
    writer = codecs.getwriter("uescape-own")(raw)
    writer.write("中")
    writer.write("文")
    assert raw.getvalue() == b"\\u4E2D\\u6587"
    reader = codecs.getreader("uescape")(io.BytesIO(b"x\\u4E2D\\uD83D\\uDE00y"))
    assert reader.read(2) + reader.read() == "x中😀y"


def test_many_threads_at_once():
    text = "Ab1 中😀\\u4E2D\r\n" * 20000
    expected = uescape.convert(text)
    results = [None] * 8

    def work(index):
        if index % 2:
            results[index] = uescape.convert(text)
        else:
            converter = uescape.Converter()
            results[index] = converter.convert(text[:1000 * index + 1]) + converter.convert(text[1000 * index + 1:]) \
                + converter.finish()

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(results))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert results == [expected] * len(results)
    # One converter shared by threads: each call whole, none torn.
    shared = uescape.Converter(escapes="own")
    pieces = []
    threads = [threading.Thread(target=lambda: pieces.append(shared.convert("中" * 10000))) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert pieces == [r"\u4E2D" * 10000] * 4


def test_memory_that_cannot_be_had_is_a_memory_error():
    # Under an address-space limit, a text whose escapes need more.
    script = (
        "import resource, uescape\n"
        "text = b'a' * (64 << 20)\n"
        "limit = 256 << 20\n"
        "with open('/proc/self/status') as status:\n"
        "    size = [int(line.split()[1]) << 10 for line in status if line.startswith('VmSize')][0]\n"
        "resource.setrlimit(resource.RLIMIT_AS, (size + limit, size + limit))\n"
        "try:\n"
        "    uescape.convert(text)\n"
        "except MemoryError:\n"
        "    print('MemoryError')\n")
    result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert (result.returncode, result.stdout) == (0, "MemoryError\n"), result.stderr


def test_the_simd_target_is_the_filters():
    forced = os.environ.get("UESCAPE_SIMD")
    if forced:
        assert uescape.simd_target() == forced
    if CLI:
        version = subprocess.run([CLI, "--version"], capture_output=True, text=True, check=True, timeout=60).stdout
        assert f"SIMD: {uescape.simd_target()} (" in version
    else:
        assert uescape.simd_target() in ("avx512vbmi2", "avx512", "avx2", "sse4", "ssse3", "portable")


def test_help_and_types():
    text = pydoc.render_doc(uescape, renderer=pydoc.plaintext)
    for part in ["own escapes", "convert(text, *, escapes='window'", "class Converter", "class Decoder",
                 "uescape-own"]:
        assert part in text
    folder = os.path.dirname(uescape.__file__)
    assert os.path.exists(os.path.join(folder, "__init__.pyi"))
    assert os.path.exists(os.path.join(folder, "py.typed"))
    assert uescape.__version__.count(".") == 2


def test_the_readmes_python_example(tmp_path):
    readme = os.path.join(os.path.dirname(__file__), "..", "..", "README.md")
    with open(readme, encoding="utf-8") as file:
        text = file.read()
    example = text.split("```python\n", 1)[1].split("```", 1)[0]
    printed = text.split("```python\n", 1)[1].split("```text\n", 1)[1].split("```", 1)[0]
    result = subprocess.run([sys.executable, "-c", example], cwd=tmp_path, capture_output=True, text=True,
                            encoding="utf-8", timeout=60)
    assert (result.returncode, result.stderr) == (0, "")
    assert result.stdout == printed
    assert (tmp_path / "messages.properties").read_bytes() == b"greeting = \\u4F60\\u597D\n"


@pytest.mark.parametrize("label", ["gbk", "GBK", "gb2312", "GB2312", "chinese", "csgb2312", "csiso58gb231280",
                                   "gb_2312", "gb_2312-80", "iso-ir-58", "x-gbk", "X-GBK", "cp936", "windows-936",
                                   "ms936"])
def test_gbk_by_any_of_its_labels(label):
    assert uescape.convert(b"A\xd6\xd0", escapes="own", encoding=label) == r"A\u4E2D"
    assert uescape.convert(b"\xd6\xd0", encoding=label) == r"\u4E2D"
    assert uescape.decode(b"\xd6\xd0\\u6587", encoding=label) == "中文"
    converter = uescape.Converter(escapes="own", encoding=label)
    assert converter.convert(b"\xd6") + converter.convert(b"\xd0") + converter.finish() == r"\u4E2D"
    assert uescape.Decoder(encoding=label).decode(b"\xd6\xd0") == "中"
    with pytest.raises(UnicodeDecodeError) as error:
        uescape.convert(b"a\xd6\xd0\x81 ", escapes="own", encoding=label)
    assert error.value.encoding == "gbk"


@pytest.mark.parametrize("label", ["utf-8", "UTF-8", "utf8", "Utf8", "unicode-1-1-utf-8", "unicode11utf8",
                                   "unicode20utf8", "x-unicode20utf8"])
def test_utf8_by_any_of_its_labels(label):
    assert uescape.convert("中".encode(), escapes="own", encoding=label) == r"\u4E2D"
    assert uescape.convert("中", escapes="own", encoding=label) == r"\u4E2D"  # a str is UTF-8 already
    assert uescape.decode(r"\u4E2D", encoding=label) == "中"
    assert uescape.Converter(encoding=label).convert("中") == r"\u4E2D"


@pytest.mark.parametrize("call", [
    lambda label: uescape.convert(b"a", encoding=label),
    lambda label: uescape.decode(b"a", encoding=label),
    lambda label: uescape.Converter(encoding=label),
    lambda label: uescape.Decoder(encoding=label),
])
@pytest.mark.parametrize("label, says", [
    ("gb18030", "GBK's four-byte superset"),
    ("GB18030", "GBK's four-byte superset"),
    ("latin-1", "unknown encoding"),
    ("gbk2312", "unknown encoding"),
])
def test_encodings_it_does_not_read(call, label, says):
    with pytest.raises(ValueError, match=says):
        call(label)


def test_a_streams_error_names_the_bad_byte_in_its_piece():
    converter = uescape.Converter(escapes="own")
    assert converter.convert(b"abc") == "abc"
    with pytest.raises(UnicodeDecodeError) as error:
        converter.convert(b"d\xffe")
    assert (error.value.start, error.value.end, error.value.object) == (1, 2, b"d\xffe")
    assert error.value.object[error.value.start:error.value.end] == b"\xff"
    assert "at byte 4 " in str(error.value)
    decoder = uescape.Decoder()
    decoder.decode(b"\\u4E2D")
    with pytest.raises(UnicodeDecodeError) as error:
        decoder.decode(b"xy\xc3")
        decoder.decode(b"(")
    assert (error.value.start, error.value.end) == (0, 1)  # the cut carried the bad sequence in


# Cuts inside a character, an escape, a CR LF and a surrogate pair's escapes.
PICKLED_CASES = [
    (lambda: uescape.Converter(), "Ab1\r\n中😀é".encode(), lambda data: uescape.convert(data)),
    (lambda: uescape.Converter(lines=True), "Ab\r\n\n中😀\r".encode(), lambda data: uescape.convert(data, lines=True)),
    (lambda: uescape.Converter(escapes="own"), "key = 中文😀\r\n".encode(),
     lambda data: uescape.convert(data, escapes="own")),
    (lambda: uescape.Converter(encoding="gbk"), "A1 中文\r\n".encode("gbk"),
     lambda data: uescape.convert(data, encoding="gbk")),
    (lambda: uescape.Decoder(), rb"x\uD83D\uDE00\u4E2D\\u12\u6587", lambda data: uescape.decode(data)),
]


@pytest.mark.parametrize("make, data, whole", PICKLED_CASES)
def test_a_converter_pickles_with_its_text_so_far(make, data, whole):
    import pickle
    expected = whole(data)
    for cut in range(len(data) + 1):
        for protocol in (0, pickle.HIGHEST_PROTOCOL):
            first = make()
            feed = first.convert if isinstance(first, uescape.Converter) else first.decode
            head = feed(data[:cut])
            copy = pickle.loads(pickle.dumps(first, protocol))
            copied_feed = copy.convert if isinstance(copy, uescape.Converter) else copy.decode
            assert head + copied_feed(data[cut:]) + copy.finish() == expected
            # The original goes on by itself.
            assert head + feed(data[cut:]) + first.finish() == expected


def test_a_pickled_state_of_another_kind_is_refused():
    import pickle
    state = uescape.Decoder()._stream.__reduce__()[2]
    stream = uescape.Converter(escapes="own")._stream
    for bad in (state, b"", b"uescape-stream", state[:-1], state + b"x"):
        with pytest.raises(ValueError):
            stream.__setstate__(bad)
    assert pickle.loads(pickle.dumps(uescape.Decoder())).decode(rb"\u4E2D") == "中"


def runs_while_it_works(work, tries=3):
    """Whether another Python thread ran in the middle of `work`: it can
    only where the GIL is released. Around the call's two ends a switch of
    the GIL may let it run; in the middle, not while the call holds the
    GIL. On a busy machine the system may not run it even so: it has a few
    tries."""
    for _ in range(tries):
        times = []
        stop = threading.Event()

        def count():
            while not stop.is_set():
                times.append(time.perf_counter())

        interval = sys.getswitchinterval()
        sys.setswitchinterval(0.001)
        thread = threading.Thread(target=count)
        thread.start()
        try:
            while not times:
                time.sleep(0.001)
            start = time.perf_counter()
            work()
            end = time.perf_counter()
        finally:
            stop.set()
            thread.join(timeout=60)
            sys.setswitchinterval(interval)
        # Five of the GIL's switch intervals at least, set to 1 ms above.
        margin = max(0.005, (end - start) / 6)
        assert end - start > 3 * margin, "too short a work to tell"
        if any(start + margin < t < end - margin for t in times):
            return True
    return False


LONG_TEXT = "Ab1 中，\r\n" * 6_000_000
LONG_BYTES = LONG_TEXT.encode()
LONG_ESCAPES = uescape.convert(LONG_TEXT, escapes="own").encode()


# Each work is the call alone (its input made beforehand), with bytes where
# a str would first be made UTF-8 with the GIL released: that part alone
# would let the other thread run.
@pytest.mark.parametrize("work", [
    lambda: uescape.convert(LONG_BYTES),
    lambda: uescape.convert(LONG_TEXT, escapes="own"),
    lambda: uescape.convert(LONG_BYTES, escapes="own"),
    lambda: uescape.decode(LONG_ESCAPES),
    lambda converter=uescape.Converter(): converter.convert(LONG_BYTES),
    lambda converter=uescape.Converter(escapes="own"): converter.convert(LONG_BYTES),
    lambda decoder=uescape.Decoder(): decoder.decode(LONG_ESCAPES),
], ids=["convert", "convert own", "convert own bytes", "decode", "Converter", "Converter own", "Decoder"])
def test_the_gil_is_released_on_long_texts(work):
    assert runs_while_it_works(work)


@pytest.mark.parametrize("alphabet", ["aZ ", "aé\x80\xff", "a中\u0100\uffff\ufeff", "a中😀\U0010FFFF"],
                         ids=["ascii", "one byte", "two bytes", "four bytes"])
def test_own_escapes_of_a_str_in_each_of_its_forms(alphabet):
    # Every length up to past the last characters written one at a time,
    # beside escapes worked out by hand, a UTF-16 unit at a time.
    def by_hand(text):
        units = text.encode("utf-16-be")
        codes = [int.from_bytes(units[i:i + 2], "big") for i in range(0, len(units), 2)]
        return "".join(chr(c) if c < 0x80 else "\\u%04X" % c for c in codes)

    rng = random.Random(len(alphabet))
    # Short texts, counted then written; long ones (past where the GIL is
    # released), written in one pass in blocks.
    for length in [*range(40), 3000, 40000]:
        text = "".join(rng.choice(alphabet) for _ in range(length))
        assert uescape.convert(text, escapes="own") == by_hand(text)
        assert "x".encode("uescape-own") == b"x" and text.encode("uescape-own") == by_hand(text).encode()
        if alphabet != "aZ " and alphabet != "aé\x80\xff":
            for at in (0, length // 2, length):
                with pytest.raises(UnicodeEncodeError) as error:
                    uescape.convert(text[:at] + "\udc00" + text[at:], escapes="own")
                assert error.value.start == at
