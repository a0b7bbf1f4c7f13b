#!/usr/bin/env python3
"""Checks the filter's catalogues against its sources:

    check_catalogues.py

- every message marked in cli/ (a template made anew, in a scratch folder,
  by make-template.sh) has a translation in each catalogue of LINGUAS: none
  missing, fuzzy or untranslated, and none left over that the code no
  longer has;
- msgfmt --check-format finds nothing wrong;
- each translation has the same format directives as its English, in the
  same order (read from the compiled catalogue with Python's own reader of
  the .mo format, apart from the program's).
"""
import gettext
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
LANGUAGES = [line.strip() for line in open(os.path.join(HERE, 'LINGUAS'), encoding='utf-8')
             if line.strip() and not line.startswith('#')]
# printf's directives: flags, width, precision, length, conversion; %% too.
DIRECTIVE = re.compile(r'%(?:\d+\$)?[-+ #0\']*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|L|j|z|t)?[diouxXeEfFgGaAcspn%]')


def directives(text):
    return DIRECTIVE.findall(text)


def run(*command):
    return subprocess.run(command, capture_output=True, text=True, timeout=120)


class Catalogues(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory(prefix='uescape-po-')
        cls.template = os.path.join(cls.scratch.name, 'uescape-cli.pot')
        made = run(os.path.join(HERE, 'make-template.sh'), cls.template)
        assert made.returncode == 0, made.stderr

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_the_template_has_the_messages(self):
        # A template that extracted nothing would make every other check pass.
        with open(self.template, encoding='utf-8') as template:
            text = template.read()
        self.assertIn('msgid "standard input"', text)
        self.assertIn('msgid "%s (see uescape-cli --help)"', text)

    def test_every_message_is_translated(self):
        for language in LANGUAGES:
            with self.subTest(language=language):
                po = os.path.join(HERE, f'{language}.po')
                # Each message of the code, translated (msgcmp counts fuzzy
                # and untranslated entries as missing).
                compared = run('msgcmp', po, self.template)
                self.assertEqual(compared.returncode, 0, compared.stderr)
                # Each message of the catalogue, in the code.
                compared = run('msgcmp', '--use-untranslated', self.template, po)
                self.assertEqual(compared.returncode, 0, compared.stderr)
                for flag in ['--only-fuzzy', '--untranslated', '--only-obsolete']:
                    left = run('msgattrib', flag, '--no-wrap', po)
                    self.assertEqual(left.returncode, 0, left.stderr)
                    self.assertNotIn('msgid "', left.stdout.replace('msgid ""\nmsgstr ""', '', 1), flag)

    def test_translations_keep_their_format_directives(self):
        for language in LANGUAGES:
            with self.subTest(language=language):
                mo = os.path.join(self.scratch.name, f'{language}.mo')
                checked = run('msgfmt', '--check-format', '--check-header', '-o', mo,
                              os.path.join(HERE, f'{language}.po'))
                self.assertEqual(checked.returncode, 0, checked.stderr)
                with open(mo, 'rb') as file:
                    catalogue = gettext.GNUTranslations(file)._catalog
                self.assertGreater(len(catalogue), 1)
                for original, translation in catalogue.items():
                    if original:
                        self.assertEqual(directives(translation), directives(original), original)

    def test_the_directive_check_sees_a_change(self):
        # The check above, on a translation that swaps, loses or changes one.
        for original, translation in [('%s: %s', '%s'), ('%s (%s%%)', '%s（%s）'), ('%s', '%d'),
                                      ('%s = %s', '%2$s = %1$s')]:
            with self.subTest(original=original):
                self.assertNotEqual(directives(translation), directives(original))


if __name__ == '__main__':
    unittest.main()
