#!/usr/bin/env python3
"""The real uescape-cli, run from outside as a user runs it: files, pipes,
options, bad input and what it leaves behind.

    filter_test.py PROGRAM [VERSION]

PROGRAM is the filter; under Wine, set UESCAPE_CLI_WRAPPER=wine (the
Windows build then gets relative file names, which Wine maps to this
machine's folders, and the tests that need a POSIX system are skipped).
"""
import os
import pty
import random
import re
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = os.path.abspath(sys.argv.pop(1))
VERSION = sys.argv.pop(1) if len(sys.argv) > 1 and not sys.argv[1].startswith('-') else None
WRAPPER = [os.path.abspath(part) if os.path.exists(part) else part
           for part in os.environ.get('UESCAPE_CLI_WRAPPER', '').split()]
UNDER_WINE = bool(WRAPPER)
# Wine's own errors of the process's start, and nothing else of Wine's,
# on standard error (see run_filter).
WINE_COULD_NOT_START = 'failed to map the shared user data'
if UNDER_WINE:
    os.environ.setdefault('WINEDEBUG', '-all,err+virtual')


def gbk(text):
    return text.encode('gbk')


# Under Wine, every run of the program talks to the prefix's wine server,
# which quits a while after its last process has ended. A run that starts
# just as it quits loses it midway ("wine client error: recvmsg:
# Connection reset by peer", or a page fault in one of its threads), and a
# pause between two runs can be enough for that. An idle command prompt, with
# its input held open, keeps the server up from the first test to the last;
# started first and with its output going nowhere, it also gives the
# server's helper processes (which inherit it) nowhere to write into a
# test's output.
SESSION_KEEPER = None


def setUpModule():
    global SESSION_KEEPER
    if UNDER_WINE:
        SESSION_KEEPER = subprocess.Popen(WRAPPER + ['cmd'], stdin=subprocess.PIPE,
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(WRAPPER + ['cmd', '/c', 'exit'], stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120, check=True)


def tearDownModule():
    if SESSION_KEEPER:
        SESSION_KEEPER.stdin.close()
        SESSION_KEEPER.wait(timeout=60)


class Filter(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='uescape-cli-test-')
        self.addCleanup(shutil.rmtree, self.folder)

    def write(self, name, data):
        with open(os.path.join(self.folder, name), 'wb') as file:
            file.write(data)
        return name

    def read(self, name):
        with open(os.path.join(self.folder, name), 'rb') as file:
            return file.read()

    def run_filter(self, *arguments, stdin=b'', timeout=120):
        result = self.run_filter_once(*arguments, stdin=stdin, timeout=timeout)
        # Under Wine, about one run in several thousand never starts the
        # program: Wine's loader cannot map the process's shared user data
        # at its fixed address (STATUS_CONFLICTING_ADDRESSES, c0000018),
        # says so on its "virtual" channel, before the program's executable
        # is even loaded, and ends with status 1. That run is made once
        # more; any other ending counts as it is.
        if UNDER_WINE and result[:2] == (1, b'') and WINE_COULD_NOT_START in result[2]:
            print(f'\nunder Wine, {arguments} did not start ({result[2].strip()}); run again', file=sys.stderr)
            result = self.run_filter_once(*arguments, stdin=stdin, timeout=timeout)
        return result

    def run_filter_once(self, *arguments, stdin=b'', timeout=120):
        # Output to files, not pipes: under Wine, helper processes that the
        # program's start brings up hold inherited pipes open for seconds
        # after it has ended.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run(WRAPPER + [PROGRAM, *arguments], input=stdin, cwd=self.folder,
                                    stdout=out, stderr=err, timeout=timeout).returncode
            out.seek(0)
            err.seek(0)
            return status, out.read(), err.read().decode('utf-8', 'replace')

    def assertSameRun(self, got, expected):
        """Compares runs with long outputs without asking for a diff of them."""
        if got == expected:
            return
        at = next((i for i, (a, b) in enumerate(zip(got[1], expected[1])) if a != b),
                  min(len(got[1]), len(expected[1])))
        self.fail(f'status {got[0]} (expected {expected[0]}), stderr {got[2]!r} ({expected[2]!r}), '
                  f'{len(got[1])} bytes out ({len(expected[1])}), first difference at byte {at}')

    def assertOneMessage(self, stderr, *parts):
        lines = stderr.splitlines()
        self.assertEqual(len(lines), 1, stderr)
        self.assertTrue(lines[0].startswith('uescape-cli: '), stderr)
        for part in parts:
            self.assertIn(part, lines[0])

    def test_converts_text_as_a_click_does(self):
        cases = [
            # (options, input, escapes)
            ([], 'Hello 123\r\n中文，测试。\n'.encode(),
             rb'\u0068\u00F0\u006C\u006C\u00BA\u7C14\u4E00\u4E8C\u4E09\uFFFF\u4E2D\u6587\u6D4B\u8BD5\u3002\uFFFF'),
            # UTF-8: every line break as CR LF, a leading byte-order mark
            # dropped, what code page 936 cannot hold as "?", NUL too.
            ([], b'a\rb\nc\r\nd', rb'\u00E2\uFFFF\u0062\uFFFF\u0063\uFFFF\u0064'),
            ([], '\ufeffa'.encode(), rb'\u00E2'),
            ([], '😀'.encode(), rb'\u4DFF'),
            ([], b'a\0b', rb'\u00E2\u4DFF\u0062'),
            ([], '€'.encode(), rb'\u20AC'),
            ([], b'', b''),
            # GBK: the bytes as they stand; a lead byte at the end dropped;
            # NUL a byte that yields nothing; 0x1A read like any other.
            (['-f', 'gbk'], bytes.fromhex('D6D0 8041 0D0A B0'), rb'\u4E2D\u20AC\u00E2\uFFFF'),
            (['--from-code=CP936'], b'a\0b', rb'\u00E2\u0062'),
            (['-f', 'Gbk'], b'a\x1ab', rb'\u00E2\u001A\u0062'),
            (['-f', 'utf8'], b'A', rb'\u00E2'),
            # --lines: one output line per input line, LF on every platform.
            (['--lines'], b'Ab\r\n\nc', b'\\u00E2\\u0062\n\n\\u0063\n'),
            (['--lines'], b'a\rb', b'\\u00E2\n\\u0062\n'),
            (['--lines', '-f', 'gbk'], b'a\rb\n', b'\\u00E2\\uFFFF\\u0062\n'),
            (['--lines', '-f', 'gbk'], bytes.fromhex('61 B0 0A 62'), b'\\u00E2\n\\u0062\n'),
            (['--lines'], b'', b''),
        ]
        for options, data, escapes in cases:
            with self.subTest(options=options, data=data):
                self.assertEqual(self.run_filter(*options, stdin=data), (0, escapes, ''))
                name = self.write('input.txt', data)
                self.assertEqual(self.run_filter(*options, name), (0, escapes, ''))
                self.assertEqual(self.run_filter(*options, '-', stdin=data), (0, escapes, ''))

    def test_each_file_is_a_text_of_its_own(self):
        first = self.write('first.gbk', bytes.fromhex('61 B0'))
        second = self.write('second.gbk', bytes.fromhex('A1 61'))
        both = self.write('both.gbk', bytes.fromhex('61 B0 A1 61'))
        alone = [self.run_filter('-f', 'gbk', name)[1] for name in (first, second)]
        status, together, _ = self.run_filter('-f', 'gbk', first, '-', second, stdin=b'1')
        self.assertEqual(status, 0)
        self.assertEqual(together, alone[0] + rb'\u4E00' + alone[1])
        self.assertNotEqual(together, self.run_filter('-f', 'gbk', both)[1] + rb'\u4E00')

    def test_a_pipe_that_brings_text_in_bits(self):
        # Each bit is read on its own: a CR LF or a character split between
        # two reads is still one, and escapes come out as the text comes in.
        for options, bits, escapes in [
                ([], [b'a\r', b'\nb', '中'.encode()[:1], '中'.encode()[1:]], rb'\u00E2\uFFFF\u0062\u4E2D'),
                (['--lines', '-f', 'gbk'], [b'a\r', b'\nb\r', b'c\n'], b'\\u00E2\n\\u0062\\uFFFF\\u0063\n'),
                (['-f', 'gbk'], [bytes.fromhex('D6'), bytes.fromhex('D0 31')], rb'\u4E2D\u4E00'),
                # No ASCII letter to cut after: the CR itself must not end a piece.
                ([], ['中\r'.encode(), '\n中'.encode()], rb'\u4E2D\uFFFF\u4E2D'),
                (['--lines', '-f', 'gbk'], [bytes.fromhex('D6D0 0D'), bytes.fromhex('0A D6D0')],
                 b'\\u4E2D\n\\u4E2D\n'),
                (['--escapes=own'], [b'a\r', '\n\U0001F600'.encode()[:3], '\U0001F600'.encode()[2:] + b'b'],
                 b'a\r\n\\uD83D\\uDE00b'),
                (['--escapes=own', '-f', 'gbk'], [bytes.fromhex('61 D6'), bytes.fromhex('D0 31')], rb'a\u4E2D1')]:
            with self.subTest(options=options):
                process = subprocess.Popen(WRAPPER + [PROGRAM, *options], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                for bit in bits:
                    process.stdin.write(bit)
                    process.stdin.flush()
                    time.sleep(0.3)
                # A build that writes nothing before the end of its input
                # must fail here at once, not hang on the read.
                ready, _, _ = select.select([process.stdout], [], [], 20)
                first = process.stdout.read1(100) if ready else b''
                process.stdin.close()
                rest = process.stdout.read()
                self.assertEqual((process.wait(timeout=30), first + rest, process.stderr.read()), (0, escapes, b''))
                self.assertNotEqual(first, b'', 'nothing written until the input ended')
                process.stdout.close()
                process.stderr.close()

    def test_decodes_escapes_back_to_text(self):
        cases = [
            # (options, input, text): worked out by hand.
            (['-d'], rb'\u4E2D\u6587', '中文'.encode()),
            (['--decode'], b'x\\u4e2d y\r\n\\u00E2\\uFFFF', 'x中 y\r\nâ\uffff'.encode()),
            (['-d'], b'\\uD83D\\uDE00 \\uD83D \\uDE00 \\\\u4E2D \\u12 \\U4E2D',
             '😀 '.encode() + rb'\uD83D \uDE00 ' + b'\\' + '中'.encode() + rb' \u12 \U4E2D'),
            (['-d', '-t', 'gbk'], rb'\u4E2D\u00E2\u20AC', bytes.fromhex('D6D0') + rb'\u00E2' + bytes.fromhex('80')),
            (['-d', '--to-code=CP936'], '中😀\u00a0'.encode(), bytes.fromhex('D6D0') + rb'\uD83D\uDE00\u00A0'),
            (['-d', '-f', 'gbk'], bytes.fromhex('D6D0') + rb'\u6587' + bytes.fromhex('815C') + b'u4E2D',
             '中文'.encode() + bytes.fromhex('815C').decode('gbk').encode() + b'u4E2D'),
            (['-d', '-f', 'gbk', '-t', 'gbk'], bytes.fromhex('D6D0') + rb'\u6587', bytes.fromhex('D6D0 CEC4')),
            (['-d'], b'', b''),
        ]
        for options, data, text in cases:
            with self.subTest(options=options, data=data):
                self.assertEqual(self.run_filter(*options, stdin=data), (0, text, ''))
                name = self.write('escapes.txt', data)
                self.assertEqual(self.run_filter(*options, name), (0, text, ''))
                self.assertEqual(self.run_filter(*options, '-', stdin=data), (0, text, ''))

    def test_own_escapes(self):
        cases = [
            # (options, input, escapes): worked out by hand. ASCII as it
            # stands, line breaks, NUL, capitals and digits included; every
            # other character its own code point's escape, beyond U+FFFF a
            # surrogate pair's; U+FEFF kept, at the start too.
            (['--escapes=own'], 'key = 中文 Value 1\r\n\n\r'.encode(), b'key = \\u4E2D\\u6587 Value 1\r\n\n\r'),
            (['--escapes', 'own'], '😀é€\ufeff'.encode(), rb'\uD83D\uDE00\u00E9\u20AC\uFEFF'),
            (['--escapes=own'], '\ufeffa'.encode(), rb'\uFEFFa'),
            (['--escapes=own'], b'a\0\\u4E2D\\', b'a\0\\u4E2D\\'),
            (['--escapes=own'], b'', b''),
            (['--escapes=own', '-f', 'gbk'], bytes.fromhex('D6D0 CEC4 80 FF 41 0D0A 00'),
             b'\\u4E2D\\u6587\\u20AC\\uF8F5A\r\n\0'),
            (['--escapes=window'], b'A', rb'\u00E2'),
        ]
        for options, data, escapes in cases:
            with self.subTest(options=options, data=data):
                self.assertEqual(self.run_filter(*options, stdin=data), (0, escapes, ''))
                name = self.write('input.txt', data)
                self.assertEqual(self.run_filter(*options, name), (0, escapes, ''))
                self.assertEqual(self.run_filter(*options, '-o', 'out.txt', name), (0, b'', ''))
                self.assertEqual(self.read('out.txt'), escapes)

    def test_own_escapes_of_input_not_in_its_encoding(self):
        for options, data, offset, part in [
                ([], b'ab\xffcd', 2, '-f gbk'), ([], 'a中'.encode()[:3], 1, '-f gbk'),
                ([], b'ab\xed\xa0\x80', 2, '-f gbk'), ([], b'x' * 700000 + b'\xc0\x80', 700000, '-f gbk'),
                (['-f', 'gbk'], bytes.fromhex('61 81 20 62'), 1, 'code page 936'),
                (['-f', 'gbk'], bytes.fromhex('61 D6D0 81'), 3, 'code page 936')]:
            with self.subTest(options=options, offset=offset):
                status, out, err = self.run_filter('--escapes=own', *options, stdin=data)
                self.assertEqual(status, 1)
                self.assertEqual(out, self.run_filter('--escapes=own', *options, stdin=data[:offset])[1])
                self.assertOneMessage(err, f'at byte {offset} ', part)
                name = self.write('bad.txt', data)
                self.write('out.txt', b'kept')
                status, out, err = self.run_filter('--escapes=own', *options, '-o', 'out.txt', name)
                self.assertEqual((status, out, self.read('out.txt')), (1, b'', b'kept'))
                self.assertEqual(sorted(os.listdir(self.folder)), ['bad.txt', 'out.txt'])

    def test_own_escapes_on_any_number_of_threads_decode_back_to_the_text(self):
        rng = random.Random(31)
        # Backslashes and "\u" too, but never four hexadecimal digits after
        # it: those decode as well, the one exception to the round trip.
        pieces = ['中', '文', '，', 'a', 'B', '7', ' ', '=', '\r\n', '\n', '\r', '€', '😀', 'é', '\ufeff', '\0',
                  '\\', '\\u', '\\uZ', '\U0010FFFF', '\uFFFF']
        text = ''.join(rng.choice(pieces) for _ in range(1500000))
        text = re.sub(r'\\u(?=[0-9A-Fa-f]{4})', r'\\u.', text)

        def own(character):
            # Worked out apart from the filter, from the code point.
            point = ord(character)
            if point < 0x80:
                return character
            if point <= 0xFFFF:
                return '\\u%04X' % point
            point -= 0x10000
            return '\\u%04X\\u%04X' % (0xD800 + (point >> 10), 0xDC00 + (point & 0x3FF))

        utf8 = text.encode('utf-8', 'surrogatepass')
        expected = ''.join(map(own, text)).encode()
        # Code page 936, where no ASCII byte comes for long stretches, so
        # that the pieces' cuts fall between a pair's two bytes.
        gbk_text = ''.join(rng.choice(['中', '文', '，', 'a', '\r\n', '\\']) for _ in range(300000))
        gbk_text += '中' * 300000 + 'x' + '文' * 200000
        gbk_data = b'\x80' + gbk_text.encode('gbk')
        gbk_expected = rb'\u20AC' + ''.join(map(own, gbk_text)).encode()
        for options, data, escapes, decode in [([], utf8, expected, []),
                                               (['-f', 'gbk'], gbk_data, gbk_expected, ['-t', 'gbk'])]:
            name = self.write('text.txt', data)
            for threads in ['1', '2', '5']:
                with self.subTest(options=options, threads=threads):
                    self.assertSameRun(self.run_filter('--escapes=own', *options, '--threads', threads, name),
                                       (0, escapes, ''))
            self.assertSameRun(self.run_filter('--escapes=own', *options, stdin=data), (0, escapes, ''))
            # Back again, through a pipe between the two, and own escapes
            # of own escapes are the same text.
            escaped = self.write('escaped.txt', escapes)
            self.assertSameRun(self.run_filter('-d', *decode, escaped), (0, data, ''))
            self.assertSameRun(self.run_filter('--escapes=own', escaped), (0, escapes, ''))
            if not UNDER_WINE:
                command = (f'{PROGRAM} --escapes=own {" ".join(options)} {name} | '
                           f'{PROGRAM} -d {" ".join(decode)}')
                piped = subprocess.run(['sh', '-c', command], cwd=self.folder, capture_output=True, timeout=120)
                self.assertSameRun((piped.returncode, piped.stdout, piped.stderr.decode()), (0, data, ''))

    def test_decoding_the_conversions_output_on_any_number_of_threads(self):
        rng = random.Random(27)
        pieces = ['中', '文', '，', 'a', 'B', '7', ' ', '\r\n', '€', '鱼']
        text = ''.join(rng.choice(pieces) for _ in range(400000))
        escapes = self.run_filter(stdin=text.encode())[1]
        # Worked out apart from the filter: every escape its character.
        expected = re.sub(rb'\\u([0-9A-F]{4})', lambda m: chr(int(m.group(1), 16)).encode(), escapes)
        name = self.write('escapes.txt', escapes)
        for threads in ['1', '2', '5']:
            self.assertSameRun(self.run_filter('-d', '--threads', threads, name), (0, expected, ''))
        self.assertSameRun(self.run_filter('-d', stdin=escapes), (0, expected, ''))

    def test_decoding_input_that_is_not_utf8(self):
        status, out, err = self.run_filter('-d', stdin=b'\\u4E2Dab\xff\\u6587')
        self.assertEqual((status, out), (1, '中ab'.encode()))
        self.assertOneMessage(err, 'at byte 8 ', '-f gbk')

    def test_file_names_rooted_at_the_drive(self):
        # /data/poem.txt and \data\poem.txt name a file at the current
        # drive's root on Windows; Wine's drive Z: is this machine's root.
        name = self.write('poem.txt', '中'.encode())
        path = os.path.join(self.folder, name)
        spellings = [path, path.replace('/', '\\')] if UNDER_WINE else [path]
        for spelling in spellings:
            with self.subTest(spelling=spelling):
                self.assertEqual(self.run_filter('-f', 'gbk', spelling)[0], 0)
                self.assertEqual(self.run_filter(spelling), (0, rb'\u4E2D', ''))

    @unittest.skipUnless(UNDER_WINE, '/? is a file name elsewhere')
    def test_slash_question_mark_gives_the_help_on_windows(self):
        self.assertEqual(self.run_filter('/?'), self.run_filter('--help'))
        self.assertEqual(self.run_filter('/?')[0], 0)

    def test_chinese_file_names(self):
        name = self.write('中文名字.txt', '中'.encode())
        self.assertEqual(self.run_filter(name), (0, rb'\u4E2D', ''))

    def test_help_and_version(self):
        status, out, err = self.run_filter('--help')
        self.assertEqual((status, err), (0, ''))
        self.assertTrue(out.startswith(b'Usage: uescape-cli [OPTION...] [FILE...]'), out)
        self.assertEqual(self.run_filter('-h')[1], out)
        if VERSION:
            status, out, err = self.run_filter('--version')
            self.assertEqual((status, err), (0, ''))
            self.assertTrue(out.startswith(f'uescape-cli {VERSION}\nSIMD: '.encode()), out)

    def simd_line(self):
        status, out, err = self.run_filter('--version')
        self.assertEqual((status, err), (0, ''))
        match = re.fullmatch(rb'uescape-cli \S+\nSIMD: (\S+) \(available: ([a-z0-9 ]+)\)\n', out)
        self.assertIsNotNone(match, out)
        return match.group(1).decode(), match.group(2).decode().split()

    def with_simd_target(self, name, *arguments, stdin=b''):
        saved = os.environ.get('UESCAPE_SIMD')
        os.environ['UESCAPE_SIMD'] = name
        try:
            return self.run_filter(*arguments, stdin=stdin)
        finally:
            if saved is None:
                del os.environ['UESCAPE_SIMD']
            else:
                os.environ['UESCAPE_SIMD'] = saved

    def test_simd_targets(self):
        chosen, available = self.simd_line()
        # Best first, the portable target last: every build has it.
        self.assertEqual(available[-1], 'portable')
        self.assertEqual(len(set(available)), len(available))
        self.assertEqual(chosen, os.environ.get('UESCAPE_SIMD') or available[0])
        # Each target this processor runs can be forced, and gives the same
        # bytes: long enough for whole blocks of every kind of character.
        text = ('ab中文\r\n' * 20 + '😀z' + 'é' * 40 + '\n').encode()
        expected_own = (rb'ab\u4E2D\u6587' + b'\r\n') * 20 + rb'\uD83D\uDE00z' + rb'\u00E9' * 40 + b'\n'
        for name in available:
            status, out, err = self.with_simd_target(name, '--version')
            self.assertEqual((status, err), (0, ''), name)
            self.assertIn(f'SIMD: {name} '.encode(), out)
            self.assertEqual(self.with_simd_target(name, '--escapes=own', stdin=text), (0, expected_own, ''), name)
            self.assertEqual(self.with_simd_target(name, '-d', stdin=expected_own), (0, text, ''), name)
        # A name that is no target is a usage error that lists the targets.
        for bad in ['bogus', 'AVX2', 'neon ']:
            status, out, err = self.with_simd_target(bad, '--escapes=own', stdin=b'a')
            self.assertEqual((status, out), (2, b''), bad)
            self.assertIn(f'UESCAPE_SIMD={bad}: ', err)
            self.assertIn(' '.join(available), err)
        tested = os.environ.get('UESCAPE_SIMD_TARGETS_TESTED')
        if tested is not None:
            self.assertLessEqual(set(available), set(tested.split()), 'a target that no test runs under')
        # Set but empty is as unset.
        self.assertEqual(self.with_simd_target('', '--escapes=own', stdin=b'a'), (0, b'a', ''))

    def test_usage_errors(self):
        for arguments, part in [(['--frobnicate'], '--frobnicate'), (['-f', 'latin1'], 'latin1'),
                                (['-f'], '-f'), (['--threads', 'many'], 'many'), (['-o'], '-o'),
                                (['--decode', '--lines'], '--lines'), (['-t', 'gbk'], '--to-code'),
                                (['-d', '-t', 'latin1'], 'latin1'), (['-d', '--to-code'], '--to-code'),
                                (['--escapes=own', '--lines'], '--lines'), (['--lines', '--escapes', 'own'], '--lines'),
                                (['--escapes=java'], 'java'), (['--escapes='], '--escapes'),
                                (['-d', '--escapes=own'], '--escapes')]:
            with self.subTest(arguments=arguments):
                status, out, err = self.run_filter(*arguments, stdin=b'a')
                self.assertEqual((status, out), (2, b''))
                self.assertOneMessage(err, part)

    def test_inputs_that_cannot_be_read(self):
        good = self.write('good.txt', b'a')
        os.mkdir(os.path.join(self.folder, 'folder'))
        for bad in ['missing.txt', 'folder']:
            with self.subTest(bad=bad):
                status, out, err = self.run_filter(good, bad, good)
                self.assertEqual((status, out), (1, rb'\u00E2\u00E2'))
                self.assertOneMessage(err, bad)

    def test_input_that_is_not_utf8(self):
        for data, offset in [(b'ab\xffcd', 2), (b'a\xe4\xb8', 1), (b'ab\xed\xa0\x80', 2), (b'\xc0\x80', 0),
                             (b'x' * 700000 + b'\xfe', 700000)]:
            with self.subTest(offset=offset):
                status, out, err = self.run_filter(stdin=data)
                self.assertEqual(status, 1)
                expected = self.run_filter(stdin=data[:offset])[1]
                self.assertEqual(out, expected)
                self.assertOneMessage(err, f'at byte {offset} ', '-f gbk')

    def test_nothing_of_an_input_is_written_after_its_failure(self):
        # The bad byte first, and a quarter of a megabyte after it: none of
        # the rest may be written, on any number of threads.
        name = self.write('bad-first.txt', b'\xff' + b'a' * 262144)
        for threads in ['1', '2']:
            status, out, err = self.run_filter('--threads', threads, name)
            self.assertEqual((status, out), (1, b''))
            self.assertOneMessage(err, 'at byte 0 ')
        # Down a pipe: what comes after the failure, later, is not written.
        process = subprocess.Popen(WRAPPER + [PROGRAM], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        process.stdin.write(b'a\xffb')
        process.stdin.flush()
        time.sleep(0.5)
        process.stdin.write(b'c')
        process.stdin.close()
        self.assertEqual(process.stdout.read(), rb'\u00E2')
        self.assertEqual(process.wait(timeout=30), 1)
        process.stdout.close()
        process.stderr.close()

    @unittest.skipIf(UNDER_WINE, 'a preloaded library is POSIX')
    def test_output_file_kept_when_its_flush_to_disk_fails(self):
        # fsync made to fail: the file named with -o keeps its old bytes.
        shim = os.path.join(self.folder, 'failing-fsync.c')
        with open(shim, 'w') as file:
            file.write('#include <errno.h>\n'
                       'int fsync(int fd) { (void)fd; errno = EIO; return -1; }\n'
                       'int fdatasync(int fd) { (void)fd; errno = EIO; return -1; }\n')
        library = os.path.join(self.folder, 'failing-fsync.so')
        subprocess.run(['cc', '-shared', '-fPIC', '-o', library, shim], check=True)
        self.write('out.txt', b'old')
        good = self.write('good.txt', b'a')
        done = subprocess.run([PROGRAM, '-o', 'out.txt', good], cwd=self.folder, env={**os.environ, 'LD_PRELOAD': library},
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        self.assertEqual(done.returncode, 1)
        self.assertOneMessage(done.stderr.decode(), 'out.txt')
        self.assertEqual(self.read('out.txt'), b'old')
        self.assertEqual(sorted(os.listdir(self.folder)), ['failing-fsync.c', 'failing-fsync.so', 'good.txt', 'out.txt'])

    def test_output_file_replaced_only_on_success(self):
        self.write('out.txt', b'old')
        good = self.write('good.txt', b'a')
        self.assertEqual(self.run_filter('-o', 'out.txt', good), (0, b'', ''))
        self.assertEqual(self.read('out.txt'), rb'\u00E2')
        status, _, err = self.run_filter('--output=out.txt', good, 'missing.txt')
        self.assertEqual(status, 1)
        self.assertOneMessage(err, 'missing.txt')
        self.assertEqual(self.read('out.txt'), rb'\u00E2')
        self.write('bad.txt', b'\xff')
        self.assertEqual(self.run_filter('-o', 'out.txt', 'bad.txt')[0], 1)
        self.assertEqual(self.read('out.txt'), rb'\u00E2')
        self.assertEqual(sorted(os.listdir(self.folder)), ['bad.txt', 'good.txt', 'out.txt'])

    @unittest.skipIf(UNDER_WINE, 'signals are POSIX')
    def test_an_interrupted_run_leaves_the_output_file_as_it_was(self):
        self.write('out.txt', b'old')
        process = subprocess.Popen([PROGRAM, '-o', 'out.txt'], cwd=self.folder, stdin=subprocess.PIPE)
        process.stdin.write(b'abc')
        process.stdin.flush()
        deadline = time.monotonic() + 10
        while len(os.listdir(self.folder)) < 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(os.listdir(self.folder)), 2, 'no file written beside out.txt')
        process.send_signal(signal.SIGINT)
        self.assertEqual(process.wait(timeout=10), -signal.SIGINT)
        process.stdin.close()
        self.assertEqual(os.listdir(self.folder), ['out.txt'])
        self.assertEqual(self.read('out.txt'), b'old')

    def test_output_folder_that_does_not_exist(self):
        good = self.write('good.txt', b'a')
        status, out, err = self.run_filter('-o', os.path.join('nowhere', 'out.txt'), good)
        self.assertEqual((status, out), (1, b''))
        self.assertOneMessage(err, 'out.txt')
        self.assertEqual(sorted(os.listdir(self.folder)), ['good.txt'])

    @unittest.skipIf(UNDER_WINE, 'no /dev/full')
    def test_full_disk_is_an_error(self):
        name = self.write('big.txt', b'abc' * 400000)
        for threads in ['1', '2']:
            with open('/dev/full', 'wb') as full:
                done = subprocess.run([PROGRAM, '--threads', threads, name], cwd=self.folder, stdout=full,
                                      stderr=subprocess.PIPE, timeout=60)
            self.assertEqual(done.returncode, 1)
            self.assertOneMessage(done.stderr.decode(), 'standard output', 'No space left on device')

    def test_a_reader_that_goes_away_ends_it_quietly_and_at_once(self):
        name = self.write('big.txt', ('中文 Text 123\n' * 2000000).encode())
        started = time.monotonic()
        process = subprocess.Popen(WRAPPER + [PROGRAM, name], cwd=self.folder, stdout=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        self.assertEqual(len(process.stdout.read(12)), 12)
        process.stdout.close()
        process.wait(timeout=60)
        self.assertEqual(process.stderr.read(), b'')
        process.stderr.close()
        self.assertNotEqual(process.returncode, 0)
        self.assertLess(time.monotonic() - started, 30)

    @unittest.skipIf(UNDER_WINE, 'signals are POSIX')
    def test_a_reader_that_goes_away_while_sigpipe_is_ignored(self):
        # As some shells and services start programs: the write fails with
        # EPIPE instead of the signal ending the program.
        name = self.write('big.txt', ('中文 Text 123\n' * 2000000).encode())
        for options in [[], ['-d']]:
            with self.subTest(options=options):
                process = subprocess.Popen([PROGRAM, *options, name], cwd=self.folder, stdout=subprocess.PIPE,
                                           stderr=subprocess.PIPE,
                                           preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
                self.assertEqual(len(process.stdout.read(12)), 12)
                process.stdout.close()
                self.assertEqual(process.wait(timeout=60), 1)
                self.assertEqual(process.stderr.read(), b'')
                process.stderr.close()

    def test_pairs_cut_between_pieces_keep_their_carry(self):
        # 0x80 stands alone, so every pair after it starts at an odd offset
        # and the pieces' cuts, at even ones, fall inside pairs.
        data = bytes.fromhex('80') + bytes.fromhex('D6D0') * 131072
        expected = rb'\u20AC' + rb'\u4E2D' * 131072
        name = self.write('odd.gbk', data)
        for threads in ['1', '2', '5']:
            self.assertSameRun(self.run_filter('-f', 'gbk', '--threads', threads, name), (0, expected, ''))
        self.assertSameRun(self.run_filter('-f', 'gbk', stdin=data), (0, expected, ''))

    def test_large_inputs_give_the_same_escapes_on_any_number_of_threads(self):
        rng = random.Random(20)
        pieces = ['中', '文', '，', 'a', 'B', '7', ' ', '\r\n', '\n', '€', '😀']
        text = ''.join(rng.choice(pieces) for _ in range(1500000))
        # GBK where no ASCII byte comes for long stretches, so that pieces
        # must go on from where the one before ended, with the walk's pairs
        # shifted by a lone lead byte at the start.
        runs = bytes.fromhex('B0') + bytes.fromhex('D6D0') * 300000 + b'x' + bytes.fromhex('CEC4') * 200000
        for options, data in [([], text.encode()), (['--lines'], text.encode()),
                              (['-f', 'gbk'], text.encode('gbk', 'replace')), (['-f', 'gbk'], runs),
                              (['-f', 'gbk', '--lines'], runs)]:
            with self.subTest(options=options, size=len(data)):
                name = self.write('large.txt', data)
                reference = self.run_filter(*options, '--threads', '1', name)
                self.assertEqual(reference[0], 0)
                for threads in ['2', '5']:
                    self.assertSameRun(self.run_filter(*options, '--threads', threads, name), reference)
                self.assertSameRun(self.run_filter(*options, stdin=data), reference)

    @unittest.skipIf(UNDER_WINE, 'measured where the system reports it')
    def test_memory_stays_small_whatever_the_input(self):
        # 400 MB down a pipe, measured by a Python of its own: a process's
        # peak memory counts that of the process that started it, until it
        # runs a program of its own, and this one holds large texts.
        pipeline = f"yes 'Hello 世界 123' | head -c 399999987 | '{PROGRAM}' | tail -c 6"
        measure = ('import resource, subprocess, sys\n'
                   'done = subprocess.run(sys.argv[1], shell=True, stdout=subprocess.PIPE)\n'
                   'print(done.stdout.decode(), resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n')
        done = subprocess.run([sys.executable, '-c', measure, pipeline], stdout=subprocess.PIPE, timeout=300)
        escape, peak_kib = done.stdout.split()
        self.assertEqual(escape, rb'\uFFFF')
        self.assertLess(int(peak_kib), 64 * 1024, f'{int(peak_kib)} KiB')

    @unittest.skipIf(UNDER_WINE, 'a terminal from pty')
    def test_progress_line_on_a_terminal_for_a_long_run(self):
        controller, terminal = pty.openpty()
        reader, writer = os.pipe()
        process = subprocess.Popen([PROGRAM], stdin=reader, stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(reader)
        os.close(terminal)
        os.write(writer, b'a\n' * 100000)
        time.sleep(1.6)
        os.write(writer, b'a\n' * 100000)
        time.sleep(0.4)
        os.write(writer, b'a\n' * 100000)
        os.close(writer)
        shown = b''
        while True:
            ready, _, _ = select.select([controller], [], [], 10)
            try:
                chunk = os.read(controller, 4096) if ready else b''
            except OSError:
                chunk = b''
            if not chunk:
                break
            shown += chunk
        self.assertEqual(process.wait(timeout=10), 0)
        os.close(controller)
        self.assertIn(b'uescape-cli: ', shown)
        self.assertIn(b'B/s', shown)
        # Gone at the end: the last thing written blanks the line.
        self.assertRegex(shown, rb'\r +\r$')

    def test_short_runs_show_no_progress_line(self):
        if UNDER_WINE:
            self.skipTest('a terminal from pty')
        controller, terminal = pty.openpty()
        name = self.write('small.txt', b'abc')
        done = subprocess.run([PROGRAM, name], cwd=self.folder, stdout=subprocess.PIPE, stderr=terminal, timeout=30)
        os.close(terminal)
        shown = b''
        if select.select([controller], [], [], 0.2)[0]:
            try:
                shown = os.read(controller, 4096)
            except OSError:  # nothing was written, and no one holds the terminal now
                pass
        os.close(controller)
        self.assertEqual(shown, b'')
        self.assertEqual(done.returncode, 0)


def skip_a_target_this_processor_does_not_run():
    """Under a forced SIMD target (UESCAPE_SIMD) that this processor does
    not run, the filter refuses to start: the whole run is skipped, with
    the status the test runner counts as skipped."""
    if not os.environ.get('UESCAPE_SIMD'):
        return
    done = subprocess.run(WRAPPER + [PROGRAM, '--version'], capture_output=True, timeout=120)
    if done.returncode == 2 and b'this processor cannot run' in done.stderr:
        print(done.stderr.decode(errors='replace'), 'skipped', file=sys.stderr)
        sys.exit(77)


if __name__ == '__main__':
    skip_a_target_this_processor_does_not_run()
    unittest.main(verbosity=2)
