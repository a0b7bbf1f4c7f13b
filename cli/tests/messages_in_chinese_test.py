#!/usr/bin/env python3
"""The real uescape-cli's messages in Simplified Chinese under a Chinese
locale, and in English otherwise; its conversion the same under any.

    messages_in_chinese_test.py PROGRAM

The expected Chinese is written out here, as the catalogue should give it.
Under Wine (UESCAPE_CLI_WRAPPER set), the language is the interface's,
which Wine takes from LC_ALL: the locale cases below that Windows has no
counterpart for are skipped.
"""
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

PROGRAM = os.path.abspath(sys.argv.pop(1))
WRAPPER = [os.path.abspath(part) if os.path.exists(part) else part
           for part in os.environ.get('UESCAPE_CLI_WRAPPER', '').split()]
UNDER_WINE = bool(WRAPPER)
if UNDER_WINE:
    os.environ.setdefault('WINEDEBUG', '-all')

CHINESE = {'LANG': 'zh_CN.UTF-8'}
# gettext's list of languages, over a locale that is not Chinese. (Over the
# locale "C" itself gettext reads no list, by design: see the case below.)
CHINESE_BY_LANGUAGE = {'LANG': 'C.UTF-8', 'LANGUAGE': 'zh_CN'}
ENGLISH = {'LANG': 'C.UTF-8'}
# A locale without a catalogue (made or not on this machine): English.
FRENCH = {'LANG': 'fr_FR.UTF-8'}

HELP_START = {
    'zh': '用法：uescape-cli [选项...] [文件...]\n'
          '  或：uescape-cli --decode [选项...] [文件...]\n'
          '  或：uescape-cli --escapes=own|--decode -i|--check 文件...\n'
          '对每个文件中的文本，把在 UEscape 窗口中点击一次“转换”后输出框所增加的\n',
    'en': 'Usage: uescape-cli [OPTION...] [FILE...]\n'
          '  or:  uescape-cli --decode [OPTION...] [FILE...]\n'
          '  or:  uescape-cli --escapes=own|--decode -i|--check FILE...\n'
          "Writes to standard output the \\uXXXX escapes that UEscape's output box\n",
}
HELP_OPTION = {
    'zh': '  -i, --in-place        与 --escapes=own 或 --decode 一起使用：用转换结果\n'
          '                        替换每个内容有变化的文件（保留其权限和属主）\n',
    'en': '  -i, --in-place        with --escapes=own or --decode: replace each FILE\n'
          '                        by its conversion, where that differs (its mode\n'
          '                        and owner kept)\n',
}
# (arguments, the message in Chinese, in English): the program's own usage
# errors, CLI11's (matched and translated), and input not in its encoding.
MESSAGES = [
    (['--escapes=java'],
     'uescape-cli: 未知的转义类型“java”：可用 window 或 own（参见 uescape-cli --help）\n',
     "uescape-cli: unknown kind of escapes 'java': window or own (see uescape-cli --help)\n"),
    (['--frobnicate'],
     'uescape-cli: 无法识别的参数：--frobnicate（参见 uescape-cli --help）\n',
     'uescape-cli: The following argument was not expected: --frobnicate (see uescape-cli --help)\n'),
    (['--threads=2000'],
     'uescape-cli: --threads: 值 2000 不在 0 到 1024 的范围内（参见 uescape-cli --help）\n',
     'uescape-cli: --threads: Value 2000 not in range 0 to 1024 (see uescape-cli --help)\n'),
    (['--to-code'],
     'uescape-cli: --to-code: 缺少必需的参数值（TEXT）（参见 uescape-cli --help）\n',
     'uescape-cli: --to-code: 1 required TEXT missing (see uescape-cli --help)\n'),
    (['-o', ''],
     'uescape-cli: --output: 输出文件名为空（参见 uescape-cli --help）\n',
     "uescape-cli: --output: the output file's name is empty (see uescape-cli --help)\n"),
    (['-i', 'bad.txt'],
     'uescape-cli: -i 需要与 --escapes=own 或 --decode 一起使用：窗口的转义不是一种文件格式（参见 uescape-cli --help）\n',
     "uescape-cli: -i needs --escapes=own or --decode: the window's escapes are not a file format"
     ' (see uescape-cli --help)\n'),
    (['-f', 'gb18030'],
     'uescape-cli: “gb18030”是 GB18030，即 GBK 含四字节编码的超集，本程序不读取这种编码：可用 UTF-8 或 GBK'
     '（参见 uescape-cli --help）\n',
     "uescape-cli: 'gb18030' is GB18030, GBK's four-byte superset, which this program does not read: UTF-8 or GBK"
     ' (see uescape-cli --help)\n'),
    (['bad.txt'],
     'uescape-cli: bad.txt: 第 2 字节（从 0 开始计数）处不是有效的 UTF-8；代码页 936 的文本请用 -f gbk 读取\n',
     'uescape-cli: bad.txt: not UTF-8 at byte 2 (counted from 0); -f gbk reads code page 936\n'),
    (['-'],
     'uescape-cli: 标准输入: 第 2 字节（从 0 开始计数）处不是有效的 UTF-8；代码页 936 的文本请用 -f gbk 读取\n',
     'uescape-cli: standard input: not UTF-8 at byte 2 (counted from 0); -f gbk reads code page 936\n'),
]
BAD_TEXT = b'ab\xe4\xb8'  # a character cut short, at byte 2


def read_terminal(controller, timeout):
    """What a program wrote to the terminal whose controlling side is
    `controller`, until it closes it or writes nothing for `timeout` s."""
    shown = b''
    while True:
        ready, _, _ = select.select([controller], [], [], timeout)
        try:
            chunk = os.read(controller, 4096) if ready else b''
        except OSError:  # nothing was written, and no one holds the terminal now
            chunk = b''
        if not chunk:
            return shown
        shown += chunk


class Messages(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix='uescape-cli-messages-')
        self.addCleanup(shutil.rmtree, self.folder)
        with open(os.path.join(self.folder, 'bad.txt'), 'wb') as file:
            file.write(BAD_TEXT)

    def run_filter(self, environment, *arguments, stdin=b''):
        # The locale's variables of the test's own environment left out, so
        # that only the case's count.
        env = {name: value for name, value in os.environ.items()
               if name not in ('LANGUAGE', 'LANG') and not name.startswith('LC_')}
        env.update(environment)
        if UNDER_WINE and 'LANG' in environment:
            env['LC_ALL'] = env.pop('LANG')
        # Output to files, not pipes: under Wine, helper processes that the
        # program's start brings up hold inherited pipes open after its end.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            status = subprocess.run(WRAPPER + [PROGRAM, *arguments], input=stdin, cwd=self.folder, env=env,
                                    stdout=out, stderr=err, timeout=120).returncode
            out.seek(0)
            err.seek(0)
            # (Windows' standard error is in text mode: CR LF line ends.)
            messages = err.read().decode('utf-8')
            return status, out.read().decode('utf-8'), messages.replace('\r\n', '\n') if UNDER_WINE else messages

    def cases(self):
        cases = [('zh', CHINESE), ('en', ENGLISH)]
        if not UNDER_WINE:
            cases += [('zh', CHINESE_BY_LANGUAGE), ('en', FRENCH)]
        return cases

    def test_help(self):
        for language, environment in self.cases():
            with self.subTest(environment=environment):
                status, out, err = self.run_filter(environment, '--help')
                self.assertEqual((status, err), (0, ''))
                self.assertTrue(out.startswith(HELP_START[language]), out)
                self.assertIn(HELP_OPTION[language], out)

    def test_usage_errors_and_input_not_in_its_encoding(self):
        for language, environment in self.cases():
            for arguments, chinese, english in MESSAGES:
                with self.subTest(environment=environment, arguments=arguments):
                    status, out, err = self.run_filter(environment, *arguments, stdin=BAD_TEXT)
                    self.assertEqual(status, 1 if arguments[0] in ('bad.txt', '-') else 2)
                    self.assertEqual(err, chinese if language == 'zh' else english)

    @unittest.skipIf(UNDER_WINE, 'gettext\'s rule for the locale "C"')
    def test_language_list_is_not_read_over_the_c_locale(self):
        # As every gettext program: LANGUAGE counts only where the locale
        # is not "C" (whose output POSIX fixes).
        status, out, err = self.run_filter({'LANG': 'C', 'LANGUAGE': 'zh_CN'}, '--escapes=java')
        self.assertEqual(err, MESSAGES[0][2])

    @unittest.skipIf(UNDER_WINE, 'a terminal of this system')
    def test_progress_line_in_chinese(self):
        # A run of standard input (no total known) that lasts over a second,
        # with standard error on a terminal: bytes done and the rate.
        controller, terminal = pty.openpty()
        reader, writer = os.pipe()
        env = {name: value for name, value in os.environ.items()
               if name not in ('LANGUAGE', 'LANG') and not name.startswith('LC_')}
        process = subprocess.Popen([PROGRAM], stdin=reader, stdout=subprocess.DEVNULL, stderr=terminal,
                                   env={**env, **CHINESE})
        os.close(reader)
        os.close(terminal)
        for pause in (1.6, 0.4, 0):
            os.write(writer, b'a\n' * 100000)
            time.sleep(pause)
        os.close(writer)
        shown = read_terminal(controller, 10)
        self.assertEqual(process.wait(timeout=10), 0)
        os.close(controller)
        self.assertRegex(shown.decode('utf-8'), r'\ruescape-cli: [0-9.]+ K?B，[0-9.]+ K?B/秒')

    def test_usage_error_on_a_terminal(self):
        # On Windows a console, which shows bytes in its own code page: the
        # message goes to it as characters, and Wine shows them on this
        # system's terminal (drawing with escape sequences, a space as a
        # move of the cursor). Elsewhere the terminal gets the UTF-8.
        controller, terminal = pty.openpty()
        env = {name: value for name, value in os.environ.items()
               if name not in ('LANGUAGE', 'LANG') and not name.startswith('LC_')}
        env.update({'LC_ALL': 'zh_CN.UTF-8'} if UNDER_WINE else CHINESE)
        process = subprocess.Popen(WRAPPER + [PROGRAM, '--frobnicate'], cwd=self.folder, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=terminal)
        os.close(terminal)
        shown = read_terminal(controller, 60)
        self.assertEqual(process.wait(timeout=60), 2)
        os.close(controller)
        text = re.sub(r'\x1b\[(\d*)C', lambda move: ' ' * int(move.group(1) or 1), shown.decode('utf-8'))
        text = re.sub(r'\x1b\[[0-9;?]*[A-Za-z]', '', text).replace('\r', '')
        self.assertEqual(text.strip(), MESSAGES[1][1].strip())

    @unittest.skipUnless(os.environ.get('UESCAPE_FAIL_CALLS_LIBRARY'), 'the fault suite\'s library')
    def test_out_of_memory_in_chinese(self):
        # The message made ready at start, in the user's language: the last
        # allocation of a clean run (the conversion's, of the named input)
        # made to fail. One thread, so that runs allocate alike.
        with open(os.path.join(self.folder, 'good.txt'), 'wb') as file:
            file.write('abc中文'.encode('utf-8'))
        library = os.environ['UESCAPE_FAIL_CALLS_LIBRARY']
        counts = os.path.join(self.folder, 'counts.txt')
        status, out, err = self.run_filter({**CHINESE, 'LD_PRELOAD': library, 'UESCAPE_FAIL_COUNTS': counts},
                                           '--threads', '1', 'good.txt')
        self.assertEqual((status, out, err), (0, '\\u00E2\\u0062\\u0063\\u4E2D\\u6587', ''))
        with open(counts) as file:
            last = {line.split()[0]: line.split()[1] for line in file}['new']
        for environment, expected in [(CHINESE, 'uescape-cli: good.txt: 内存不足\n'),
                                      (ENGLISH, 'uescape-cli: good.txt: out of memory\n')]:
            with self.subTest(environment=environment):
                failed = {**environment, 'LD_PRELOAD': library, 'UESCAPE_FAIL_CALL': 'new', 'UESCAPE_FAIL_AT': last}
                self.assertEqual(self.run_filter(failed, '--threads', '1', 'good.txt'), (1, '', expected))

    def test_conversion_is_the_same_under_any_locale(self):
        # Escapes written out by hand: the window's (capitals lowered,
        # digits as numerals), own, and decoding.
        for arguments, source, expected in [
                ([], 'A1中文', '\\u00E2\\u4E00\\u4E2D\\u6587'),
                (['--escapes=own'], 'Ab1 中文\r\n😀', 'Ab1 \\u4E2D\\u6587\r\n\\uD83D\\uDE00'),
                (['-d'], 'Ab1 \\u4E2D\\u6587\r\n\\uD83D\\uDE00', 'Ab1 中文\r\n😀')]:
            for language, environment in self.cases():
                with self.subTest(arguments=arguments, environment=environment):
                    self.assertEqual(self.run_filter(environment, *arguments, stdin=source.encode('utf-8')),
                                     (0, expected, ''))


if __name__ == '__main__':
    unittest.main()
