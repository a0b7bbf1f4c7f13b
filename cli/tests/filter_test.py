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
import stat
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


# The suite runs again under each SIMD target that UESCAPE_SIMD forces. A
# test whose texts are too short for a 64-byte block, or whose subject is
# the program's memory or its terminal rather than the bytes it writes,
# gives nothing new there and runs under the target chosen at start alone.
once_under_the_chosen_target = unittest.skipIf(
    bool(os.environ.get('UESCAPE_SIMD')), 'the SIMD target makes no difference to it')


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


class FilterRun(unittest.TestCase):
    """Runs the filter in a scratch folder of its own."""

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

    def path(self, name):
        return os.path.join(self.folder, name)

    def leftovers(self, *expected):
        """Asserts that the folder holds these names and nothing else."""
        self.assertEqual(sorted(os.listdir(self.folder)), sorted(expected))



class Filter(FilterRun):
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

    @once_under_the_chosen_target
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
    @once_under_the_chosen_target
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

    @once_under_the_chosen_target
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


def own_escapes(text):
    """Own escapes worked out apart from the filter, from the code points."""
    def own(character):
        point = ord(character)
        if point < 0x80:
            return character
        if point <= 0xFFFF:
            return '\\u%04X' % point
        point -= 0x10000
        return '\\u%04X\\u%04X' % (0xD800 + (point >> 10), 0xDC00 + (point & 0x3FF))
    return ''.join(map(own, text)).encode()


class OutputTargets(FilterRun):
    """What -o writes into: a regular file is replaced whole; what is not a
    plain file is written in place, as a shell's ">" writes it."""

    @unittest.skipIf(UNDER_WINE, 'POSIX files')
    def test_a_fifo_is_written_into_for_its_reader(self):
        name = self.write('in.txt', '中'.encode())
        os.mkfifo(self.path('fifo'))
        # The reader is there first, so the filter's open does not wait.
        reader = os.open(self.path('fifo'), os.O_RDONLY | os.O_NONBLOCK)
        try:
            done = subprocess.run([PROGRAM, '-o', 'fifo', name], cwd=self.folder, capture_output=True, timeout=30)
            self.assertEqual((done.returncode, done.stderr), (0, b''))
            ready, _, _ = select.select([reader], [], [], 10)
            self.assertEqual(os.read(reader, 100) if ready else b'', rb'\u4E2D')
        finally:
            os.close(reader)
        self.assertTrue(stat.S_ISFIFO(os.lstat(self.path('fifo')).st_mode))
        self.leftovers('fifo', 'in.txt')

    @unittest.skipIf(UNDER_WINE, 'POSIX devices')
    def test_a_device_is_written_into_not_replaced(self):
        name = self.write('in.txt', '中'.encode())
        if os.geteuid() != 0:
            # The system's own, which a user's run cannot replace whatever
            # the build: it must write into it.
            self.assertEqual(self.run_filter('-o', '/dev/null', name), (0, b'', ''))
            self.skipTest('a device node of its own needs the superuser')
        # A private null device, never the system's own /dev/null.
        os.mknod(self.path('null'), stat.S_IFCHR | 0o666, os.makedev(1, 3))
        self.assertEqual(self.run_filter('-o', 'null', name), (0, b'', ''))
        status = os.lstat(self.path('null'))
        self.assertTrue(stat.S_ISCHR(status.st_mode))
        self.assertEqual(status.st_rdev, os.makedev(1, 3))
        self.leftovers('null', 'in.txt')

    @unittest.skipIf(UNDER_WINE, 'descriptors named in /proc are Linux')
    def test_a_descriptors_name_is_the_output_whatever_it_is(self):
        # /dev/stdout is a link to /proc/self/fd/1; a link of the test's own
        # stands in for it, so that a build that replaced what it names
        # could not replace the system's.
        name = self.write('in.txt', '中'.encode())
        os.symlink('/proc/self/fd/1', self.path('stdout'))
        for target in ['stdout', '/dev/fd/1']:
            with self.subTest(target=target):
                # Standard output a file that the test holds open, and a pipe.
                with open(self.path('out.txt'), 'w+b') as out:
                    done = subprocess.run([PROGRAM, '-o', target, name], cwd=self.folder, stdout=out,
                                          stderr=subprocess.PIPE, timeout=30)
                    self.assertEqual((done.returncode, done.stderr), (0, b''))
                    out.seek(0)
                    self.assertEqual(out.read(), rb'\u4E2D')
                done = subprocess.run([PROGRAM, '-o', target, name], cwd=self.folder, capture_output=True,
                                      timeout=30)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, rb'\u4E2D', b''))
                os.remove(self.path('out.txt'))
                self.leftovers('in.txt', 'stdout')
                self.assertEqual(os.readlink(self.path('stdout')), '/proc/self/fd/1')

    @unittest.skipIf(UNDER_WINE, 'symbolic links are POSIX here')
    def test_a_link_is_followed_and_stays_a_link(self):
        name = self.write('in.txt', '中'.encode())
        os.mkdir(self.path('real'))
        os.mkdir(self.path('links'))
        self.write(os.path.join('real', 'target.txt'), b'old')
        # Relative links resolve from the link's own folder; a dangling
        # one makes the file it names.
        for link, text, file in [('to-target', '../real/target.txt', 'real/target.txt'),
                                 ('to-link', 'to-target', 'real/target.txt'),
                                 ('dangling', '../real/new.txt', 'real/new.txt')]:
            with self.subTest(link=link):
                os.symlink(text, self.path(os.path.join('links', link)))
                self.assertEqual(self.run_filter('-o', os.path.join('links', link), name), (0, b'', ''))
                self.assertEqual(os.readlink(self.path(os.path.join('links', link))), text)
                self.assertEqual(self.read(file), rb'\u4E2D')
                self.write(file, b'old')
        self.assertEqual(sorted(os.listdir(self.path('real'))), ['new.txt', 'target.txt'])
        self.assertEqual(sorted(os.listdir(self.path('links'))), ['dangling', 'to-link', 'to-target'])

    @unittest.skipIf(UNDER_WINE, 'POSIX modes and owners')
    def test_mode_and_owner_are_kept(self):
        name = self.write('in.txt', '中'.encode())
        self.write('out.txt', b'old')
        os.chmod(self.path('out.txt'), 0o640)
        owner = (1234, 2345) if os.geteuid() == 0 else (os.getuid(), os.getgid())
        os.chown(self.path('out.txt'), *owner)
        before = os.stat(self.path('out.txt'))
        self.assertEqual(self.run_filter('-o', 'out.txt', name), (0, b'', ''))
        after = os.stat(self.path('out.txt'))
        self.assertEqual(self.read('out.txt'), rb'\u4E2D')
        self.assertNotEqual(after.st_ino, before.st_ino, 'replaced, not written over')
        self.assertEqual((stat.S_IMODE(after.st_mode), after.st_uid, after.st_gid), (0o640,) + owner)

    @unittest.skipUnless(UNDER_WINE, "Windows' devices")
    def test_windows_devices_are_written_into(self):
        name = self.write('in.txt', '中'.encode())
        for device in ['NUL', 'nul', 'Nul:', 'NUL.txt']:
            with self.subTest(device=device):
                self.assertEqual(self.run_filter('-o', device, name), (0, b'', ''))
        # The console is the one the program runs in: Wine gives it one on
        # a terminal, as Windows gives a console program one of its own.
        for device in ['CON', 'con', 'CON:', 'CONOUT$']:
            with self.subTest(device=device):
                status, shown = self.run_on_a_terminal('-o', device, name)
                self.assertEqual(status, 0, shown)
                self.assertIn(rb'\u4E2D', shown)
        self.leftovers('in.txt')

    def run_on_a_terminal(self, *arguments):
        """The status, and what the terminal showed (its control sequences
        taken out)."""
        controller, terminal = pty.openpty()
        process = subprocess.Popen(WRAPPER + [PROGRAM, *arguments], cwd=self.folder, stdin=terminal,
                                   stdout=terminal, stderr=terminal)
        os.close(terminal)
        shown = b''
        deadline = time.monotonic() + 120
        while time.monotonic() < deadline:
            if select.select([controller], [], [], 1)[0]:
                try:
                    chunk = os.read(controller, 4096)
                except OSError:  # every holder of the terminal has closed it
                    break
                if not chunk:
                    break
                shown += chunk
            elif process.poll() is not None:
                break
        status = process.wait(timeout=60)
        os.close(controller)
        return status, re.sub(rb'\x1b\[[0-9;?]*[A-Za-z]', b'', shown)


class InPlace(FilterRun):
    """-i: each file replaced by its conversion, where that differs."""

    def test_files_are_replaced_by_their_conversion(self):
        # (options, bytes, bytes after): worked out by hand.
        cases = [
            (['--escapes=own'], 'k = 中文\r\n'.encode(), b'k = \\u4E2D\\u6587\r\n'),
            (['--escapes', 'own', '-f', 'gbk'], bytes.fromhex('D6D0 0A 80'), b'\\u4E2D\n\\u20AC'),
            (['-d'], b'k = \\u4E2D\\uD83D\\uDE00', 'k = 中😀'.encode()),
            (['--decode', '-t', 'gbk'], b'\\u4E2D\\u00A0', bytes.fromhex('D6D0') + b'\\u00A0'),
            (['-d', '--in-place'], b'', b''),
        ]
        for options, data, after in cases:
            with self.subTest(options=options, data=data):
                name = self.write('file.properties', data)
                arguments = options if '--in-place' in options else options + ['-i']
                self.assertEqual(self.run_filter(*arguments, name), (0, b'', ''))
                self.assertEqual(self.read(name), after)
                self.leftovers(name)

    def test_a_file_the_conversion_leaves_as_it_is_is_not_written(self):
        # Already escapes, or text without one: same inode, same time.
        for options, data in [(['--escapes=own'], b'k = \\u4E2D\r\n' * 100000), (['-d'], 'k = 中\n'.encode()),
                              (['--escapes=own', '-f', 'gbk'], b'plain ASCII')]:
            with self.subTest(options=options):
                name = self.write('same.txt', data)
                os.utime(self.path(name), ns=(10**18, 10**18))
                before = os.stat(self.path(name))
                self.assertEqual(self.run_filter(*options, '-i', name), (0, b'', ''))
                after = os.stat(self.path(name))
                self.assertEqual((after.st_ino, after.st_mtime_ns), (before.st_ino, before.st_mtime_ns))
                self.assertEqual(self.read(name), data)
                self.leftovers(name)

    def test_a_change_late_in_a_large_file_keeps_what_came_before(self):
        # The first difference after several pieces that stayed the same:
        # the new file starts with the old bytes, copied.
        data = b'k = \\u4E2D\n' * 200000 + '中'.encode() + b'z' * 300000
        expected = b'k = \\u4E2D\n' * 200000 + rb'\u4E2D' + b'z' * 300000
        name = self.write('late.txt', data)
        for threads in ['1', '2']:
            with self.subTest(threads=threads):
                self.write(name, data)
                self.assertSameRun(self.run_filter('--escapes=own', '--threads', threads, '-i', name), (0, b'', ''))
                self.assertEqual(self.read(name), expected)
                self.leftovers(name)

    def test_each_failing_file_stays_as_it_was_and_the_rest_are_done(self):
        good = [self.write(f'good{i}.txt', f'第{i}'.encode()) for i in range(3)]
        bad = self.write('bad.txt', b'\xe4\xb8\xad \xff')
        os.mkdir(self.path('folder'))
        names = [good[0], bad, 'missing.txt', good[1], 'folder', good[2]]
        expected_failures = ['bad.txt', 'missing.txt', 'folder']
        if not UNDER_WINE:
            os.mkfifo(self.path('fifo'))
            names.append('fifo')
            expected_failures.append('fifo')
        for threads in ['1', '3']:
            with self.subTest(threads=threads):
                for i, name in enumerate(good):
                    self.write(name, f'第{i}'.encode())
                status, out, err = self.run_filter('--escapes=own', '--threads', threads, '-i', *names, timeout=30)
                self.assertEqual((status, out), (1, b''))
                lines = err.splitlines()
                self.assertEqual(len(lines), len(expected_failures), err)
                for failed in expected_failures:
                    named = [line for line in lines if line.startswith(f'uescape-cli: {failed}: ')]
                    self.assertEqual(len(named), 1, err)
                self.assertIn('at byte 4 ', err)
                self.assertEqual(self.read(bad), b'\xe4\xb8\xad \xff')
                for i, name in enumerate(good):
                    self.assertEqual(self.read(name), b'\\u7B2C' + str(i).encode())
                self.leftovers(*good, bad, 'folder', *(['fifo'] if not UNDER_WINE else []))

    def test_many_files_and_a_large_one_on_every_thread(self):
        rng = random.Random(38)
        pieces = ['中', '文', 'a', '\r\n', '\n', '€', '😀', '\\', '=']
        texts = [''.join(rng.choice(pieces) for _ in range(rng.randrange(0, 300))) for _ in range(150)]
        texts.append(''.join(rng.choice(pieces) for _ in range(700000)))  # several pieces
        names = [self.write(f'{i:03}.properties', text.encode()) for i, text in enumerate(texts)]
        for threads in ['1', '4']:
            with self.subTest(threads=threads):
                for name, text in zip(names, texts):
                    self.write(name, text.encode())
                self.assertEqual(self.run_filter('--escapes=own', '--threads', threads, '-i', *names), (0, b'', ''))
                for name, text in zip(names, texts):
                    self.assertEqual(self.read(name), own_escapes(text), name)
                self.assertEqual(self.run_filter('-d', '--threads', threads, '-i', *names), (0, b'', ''))
                for name, text in zip(names, texts):
                    self.assertEqual(self.read(name), text.encode(), name)
                self.leftovers(*names)

    @unittest.skipIf(UNDER_WINE, 'descriptors named in /proc are Linux')
    def test_a_descriptors_name_is_refused_never_truncated(self):
        # A link of the test's own to /proc/self/fd/0, as /dev/stdin is,
        # with a regular file there: -o would write into it in place, and
        # -i must not, as that would cut the file it reads.
        data = '中'.encode()
        self.write('held.txt', data)
        os.symlink('/proc/self/fd/0', self.path('stdin'))
        with open(self.path('held.txt'), 'rb') as held:
            done = subprocess.run([PROGRAM, '--escapes=own', '-i', 'stdin'], cwd=self.folder, stdin=held,
                                  capture_output=True, timeout=30)
        self.assertEqual((done.returncode, done.stdout), (1, b''))
        self.assertOneMessage(done.stderr.decode(), 'stdin: ', 'not a regular file')
        self.assertEqual(self.read('held.txt'), data)
        self.leftovers('held.txt', 'stdin')

    @unittest.skipIf(UNDER_WINE, 'POSIX links, modes and owners')
    def test_links_modes_and_owners_as_with_o(self):
        self.write('real.txt', '中'.encode())
        os.chmod(self.path('real.txt'), 0o604)
        owner = (1234, 2345) if os.geteuid() == 0 else (os.getuid(), os.getgid())
        os.chown(self.path('real.txt'), *owner)
        os.symlink('real.txt', self.path('link.txt'))
        self.assertEqual(self.run_filter('--escapes=own', '-i', 'link.txt'), (0, b'', ''))
        self.assertEqual(os.readlink(self.path('link.txt')), 'real.txt')
        self.assertEqual(self.read('real.txt'), rb'\u4E2D')
        status = os.stat(self.path('real.txt'))
        self.assertEqual((stat.S_IMODE(status.st_mode), status.st_uid, status.st_gid), (0o604,) + owner)
        self.leftovers('link.txt', 'real.txt')

    @unittest.skipIf(UNDER_WINE, 'a small file system, or a preloaded library, is POSIX')
    def test_a_full_disk_fails_that_file_alone(self):
        disk = self.path('disk')
        os.mkdir(disk)
        mounted = os.geteuid() == 0 and subprocess.run(
            ['mount', '-t', 'tmpfs', '-o', 'size=64k', 'tmpfs', disk], capture_output=True).returncode == 0
        environment = dict(os.environ)
        if mounted:
            self.addCleanup(subprocess.run, ['umount', disk], check=True)
            # 30 KB of Chinese whose escapes need twice that: more than is left.
            big = '中' * 10000
        else:
            # Where no file system can be mounted: writes to any file fail so.
            shim = self.path('full-disk.c')
            with open(shim, 'w') as file:
                file.write('#define _GNU_SOURCE\n#include <dlfcn.h>\n#include <errno.h>\n#include <unistd.h>\n'
                           'ssize_t write(int fd, const void* b, size_t n) {\n'
                           '  if (fd > 2 && n > 1000) { errno = ENOSPC; return -1; }\n'
                           '  return ((ssize_t (*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write"))(fd, b, n);\n'
                           '}\n')
            subprocess.run(['cc', '-shared', '-fPIC', '-o', self.path('full-disk.so'), shim, '-ldl'], check=True)
            environment['LD_PRELOAD'] = self.path('full-disk.so')
            big = '中' * 1000
        # One thread replaces big.txt first and gives its room back before
        # small.txt's turn. Two threads replace them side by side, and the
        # small one may then find the disk full too: it fails as whole as the
        # big one, with a message of its own, or is replaced.
        for threads in ['1', '2']:
            with self.subTest(threads=threads):
                with open(os.path.join(disk, 'small.txt'), 'wb') as file:
                    file.write('中'.encode())
                with open(os.path.join(disk, 'big.txt'), 'wb') as file:
                    file.write(big.encode())
                done = subprocess.run([PROGRAM, '--threads', threads, '--escapes=own', '-i', 'big.txt', 'small.txt'],
                                      cwd=disk, env=environment, capture_output=True, timeout=30)
                self.assertEqual(done.returncode, 1)
                with open(os.path.join(disk, 'big.txt'), 'rb') as file:
                    self.assertEqual(file.read(), big.encode())
                with open(os.path.join(disk, 'small.txt'), 'rb') as file:
                    small = file.read()
                self.assertEqual(sorted(os.listdir(disk)), ['big.txt', 'small.txt'])
                messages = done.stderr.decode()
                if threads == '1' or small == rb'\u4E2D':
                    self.assertEqual(small, rb'\u4E2D')
                    self.assertOneMessage(messages, 'big.txt: ', 'No space left on device')
                else:
                    self.assertEqual(small, '中'.encode())
                    lines = sorted(messages.splitlines())
                    self.assertEqual([line.split(': ')[:2] for line in lines],
                                     [['uescape-cli', 'big.txt'], ['uescape-cli', 'small.txt']], messages)
                    for line in lines:
                        self.assertIn('No space left on device', line)


class Check(FilterRun):
    """--check: the files whose conversion differs, listed; nothing written."""

    def test_lists_the_files_the_conversion_would_change(self):
        # (options, {name: bytes}, listed): worked out by hand.
        cases = [
            (['--escapes=own'], {'a.properties': 'k = 中'.encode(), 'b.properties': b'k = \\u4E2D',
                                 'c.properties': b''}, ['a.properties']),
            (['--escapes=own', '-f', 'gbk'], {'a.gbk': b'plain', 'b.gbk': bytes.fromhex('D6D0'),
                                              'c.gbk': bytes.fromhex('80')}, ['b.gbk', 'c.gbk']),
            (['-d'], {'a.txt': b'\\u4E2D', 'b.txt': '中'.encode(), 'c.txt': b'\\u12 \\\\'}, ['a.txt']),
            (['-d', '-t', 'gbk'], {'a.txt': b'\\uD83D\\uDE00', 'b.txt': b'\\u4E2D'}, ['b.txt']),
            (['--escapes=own'], {'a.txt': b'ascii', 'b.txt': b'\\u4E2D'}, []),
        ]
        for options, files, listed in cases:
            with self.subTest(options=options, files=files):
                for name, data in files.items():
                    self.write(name, data)
                names = sorted(files, reverse=True)  # listed in the order given
                expected = ''.join(f'{name}\n' for name in names if name in listed).encode()
                self.assertEqual(self.run_filter(*options, '--check', *names), (1 if listed else 0, expected, ''))
                for name, data in files.items():
                    self.assertEqual(self.read(name), data)
                self.leftovers(*files)
                for name in files:
                    os.remove(self.path(name))

    def test_many_files_in_code_page_936(self):
        names = []
        for i in range(60):
            names.append(self.write(f'{i:02}.gbk', ('第%d' % i if i % 7 == 0 else 'n%d' % i).encode('gbk')))
        status, out, err = self.run_filter('--escapes=own', '-f', 'gbk', '--check', '--threads', '3', *names)
        self.assertEqual((status, out, err), (1, ''.join(f'{i:02}.gbk\n' for i in range(0, 60, 7)).encode(), ''))

    def test_a_file_not_in_its_encoding_is_an_error_not_a_listing(self):
        self.write('bad.txt', b'k = \xff')
        self.write('good.txt', '中'.encode())
        status, out, err = self.run_filter('--escapes=own', '--check', 'bad.txt', 'good.txt')
        self.assertEqual((status, out), (1, b'good.txt\n'))
        self.assertOneMessage(err, 'bad.txt', 'at byte 4 ')
        status, out, err = self.run_filter('--escapes=own', '--check', 'bad.txt')
        self.assertEqual((status, out), (1, b''))
        self.assertOneMessage(err, 'bad.txt')


class CommandLine(FilterRun):
    def test_usage_errors_of_in_place_and_check(self):
        self.write('f.txt', b'a')
        for arguments, part in [(['-i', 'f.txt'], 'own'), (['--escapes=window', '--in-place', 'f.txt'], 'own'),
                                (['--escapes=own', '-i'], 'files'), (['--escapes=own', '-i', '-'], 'files'),
                                (['-d', '-i', 'f.txt', '-', 'f.txt'], 'files'),
                                (['--escapes=own', '-i', '-o', 'out.txt', 'f.txt'], '-o'),
                                (['--check', 'f.txt'], 'own'), (['-d', '--check'], 'files'),
                                (['--escapes=own', '--check', '-o', 'out.txt', 'f.txt'], '-o'),
                                (['--escapes=own', '--check', '-i', 'f.txt'], '--check'),
                                (['-i', '--lines', 'f.txt'], 'own')]:
            with self.subTest(arguments=arguments):
                status, out, err = self.run_filter(*arguments, stdin=b'a')
                self.assertEqual((status, out), (2, b''))
                self.assertOneMessage(err, part)
                self.assertEqual(self.read('f.txt'), b'a')
                self.leftovers('f.txt')

    def test_encoding_labels(self):
        # The web's labels of UTF-8 and GBK (GB2312's among them) and
        # iconv's names of code page 936, in any case, after -f and -t.
        labels = [('UTF-8', 'utf8'), ('utf8', 'utf8'), ('unicode-1-1-utf-8', 'utf8'), ('unicode11utf8', 'utf8'),
                  ('unicode20utf8', 'utf8'), ('x-unicode20utf8', 'utf8'), ('GBK', 'gbk'), ('gb2312', 'gbk'),
                  ('GB2312', 'gbk'), ('chinese', 'gbk'), ('csgb2312', 'gbk'), ('csiso58gb231280', 'gbk'),
                  ('gb_2312', 'gbk'), ('GB_2312-80', 'gbk'), ('iso-ir-58', 'gbk'), ('x-gbk', 'gbk'),
                  ('cp936', 'gbk'), ('Windows-936', 'gbk'), ('MS936', 'gbk')]
        text = {'utf8': '中'.encode(), 'gbk': bytes.fromhex('D6D0')}
        help_text = self.run_filter('--help')[1].decode().lower()
        for label, encoding in labels:
            with self.subTest(label=label):
                self.assertEqual(self.run_filter('--escapes=own', '-f', label, stdin=text[encoding]),
                                 (0, rb'\u4E2D', ''))
                self.assertEqual(self.run_filter('-d', f'--to-code={label}', stdin=rb'\u4E2D'),
                                 (0, text[encoding], ''))
                self.assertIn(label.lower(), help_text)
        for label in ['gb18030', 'GB18030', 'gb-18030']:
            for option in ['-f', '-t']:
                with self.subTest(label=label, option=option):
                    status, out, err = self.run_filter('-d', option, label, stdin=b'a')
                    self.assertEqual((status, out), (2, b''))
                    self.assertOneMessage(err, f"'{label}'", 'four-byte')
        for label in ['latin1', 'big5', 'gb 2312', 'utf-16']:
            with self.subTest(label=label):
                status, out, err = self.run_filter('-f', label, stdin=b'a')
                self.assertEqual((status, out), (2, b''))
                self.assertOneMessage(err, f"'{label}'", 'unknown encoding')


if __name__ == '__main__':
    skip_a_target_this_processor_does_not_run()
    unittest.main(verbosity=2)
