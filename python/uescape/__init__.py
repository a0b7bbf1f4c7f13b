"""UEscape's conversions for Python: text to \\uXXXX escapes and back.

The same bytes as the command ``uescape-cli``, from the same engine
(libuescape), in three ways:

- the window's escapes (``escapes="window"``, the default): the escapes
  that UEscape's output box gains from one click on the text. Capitals
  are lowered and digits become Chinese numerals first, and each
  character's escape is looked up in the program's own table, which gives
  some characters another code point's escape and some none;
- own escapes (``escapes="own"``): each character of U+0080 and above as
  the escape of its own code point, as Java, JSON and JavaScript read
  them (beyond U+FFFF a UTF-16 surrogate pair's two escapes), and ASCII as
  it stands;
- decoding: each \\uXXXX back to its character, everything else as it
  stands.

>>> import uescape
>>> uescape.convert("A1 中")
'\\\\u00E2\\\\u4E00\\\\u7C14\\\\u4E2D'
>>> uescape.convert("key = 中文", escapes="own")
'key = \\\\u4E2D\\\\u6587'
>>> uescape.decode("\\\\u4E2D\\\\u6587")
'中文'

Importing the module registers two codecs: ``"uescape"`` (the window's
escapes) and ``"uescape-own"`` (own escapes). Both decode escapes back to
text:

>>> "中文".encode("uescape")
b'\\\\u4E2D\\\\u6587'
>>> b"\\\\u4E2D".decode("uescape")
'中'

so that ``open(path, "w", encoding="uescape-own")`` writes escapes as the
text comes. A ``str`` is read as UTF-8, as the filter reads it; ``bytes``
are UTF-8 or, with ``encoding="gbk"``, code page 936 (the other names that
the filter takes for the two are taken too, in any case: ``"utf8"``,
``"gb2312"``, ``"cp936"``...; ``"gb18030"``, GBK's four-byte superset, is
not read). Input that is not in
its encoding raises ``UnicodeDecodeError`` (a ``ValueError``) that names
the offset of its first bad byte. The conversions release the GIL, and
every function and object is safe to use from many threads.
"""
import codecs as _codecs

from . import _uescape

__all__ = ["convert", "decode", "Converter", "Decoder", "simd_target", "__version__"]
__version__ = _uescape.__version__


# The functions are the extension's own, called straight from C.
convert = _uescape.convert
decode = _uescape.decode
simd_target = _uescape.simd_target


class Converter:
    """Converts a text that comes in pieces, cut anywhere (bytes inside a
    character too): ``convert(piece)`` for each piece, then ``finish()``.
    The pieces give the same escapes as the whole text given to
    ``convert``. After ``finish()``, or after an error, it is ready for the
    next text. It pickles with what it holds of its text, so that the rest
    can be converted in another process.

    >>> converter = Converter(escapes="own")
    >>> converter.convert("中".encode()[:2]) + converter.convert("中".encode()[2:]) + converter.finish()
    '\\\\u4E2D'
    """

    def __init__(self, escapes="window", lines=False, encoding="utf-8"):
        self._stream = _uescape.Stream(_uescape.conversion_mode(escapes, lines, encoding))

    def convert(self, piece):
        """Converts the next piece and returns the escapes decided so far."""
        return self._stream.feed(piece, False, False)

    def finish(self):
        """Ends the text and returns what its last bytes give."""
        return self._stream.feed(None, True, False)

    def reset(self):
        """Forgets the text so far."""
        self._stream.reset()


class Decoder:
    """Decodes escapes that come in pieces, cut anywhere (inside an escape
    too): ``decode(piece)`` for each piece, then ``finish()``. It pickles
    with what it holds of its text.

    >>> decoder = Decoder()
    >>> decoder.decode("\\\\u4E") + decoder.decode("2D") + decoder.finish()
    '中'
    """

    def __init__(self, encoding="utf-8"):
        self._stream = _uescape.Stream(_uescape.decoding_mode(encoding))

    def decode(self, piece):
        """Decodes the next piece and returns the text decided so far."""
        return self._stream.feed(piece, False, False)

    def finish(self):
        """Ends the text and returns what was left undecided, as it stands."""
        return self._stream.feed(None, True, False)

    def reset(self):
        """Forgets the text so far."""
        self._stream.reset()


# The codecs: encoding writes escapes (bytes, ASCII), decoding reads them.

def _strict(errors):
    if errors != "strict":
        raise ValueError(f"the uescape codecs take errors='strict' only, not {errors!r}")


def _codec_info(name, mode, encode):
    class IncrementalEncoder(_codecs.IncrementalEncoder):
        # A text file's close() gives no final call: everything decided is
        # written at once (nothing of a whole character waits, but for the
        # byte that pairs with what follows, which the end drops anyway).
        def __init__(self, errors="strict"):
            _strict(errors)
            super().__init__(errors)
            self._stream = _uescape.Stream(mode)

        def encode(self, text, final=False):
            return self._stream.feed(text, final, True)

        def reset(self):
            self._stream.reset()

    class IncrementalDecoder(_codecs.IncrementalDecoder):
        def __init__(self, errors="strict"):
            _strict(errors)
            super().__init__(errors)
            self._stream = _uescape.Stream(_uescape.DECODE)

        def decode(self, data, final=False):
            return self._stream.feed(data, final, False)

        def reset(self):
            self._stream.reset()

    class StreamWriter(_codecs.StreamWriter):
        def __init__(self, stream, errors="strict"):
            super().__init__(stream, errors)
            self._encoder = IncrementalEncoder(errors)

        def write(self, text):
            self.stream.write(self._encoder.encode(text))

        def reset(self):
            self._encoder.reset()

    class StreamReader(_codecs.StreamReader):
        def __init__(self, stream, errors="strict"):
            _strict(errors)
            super().__init__(stream, errors)
            self._decoder = _uescape.Stream(_uescape.DECODE)

        def decode(self, data, errors="strict"):
            # What may still be the start of an escape, of a surrogate
            # pair's two escapes or of a character, the library's stream
            # keeps until more bytes come, as Python's own codecs keep an
            # unfinished character: every byte is taken.
            return self._decoder.feed(data, False, False), len(data)

        def read(self, size=-1, chars=-1, firstline=False):
            text = super().read(size, chars, firstline)
            if size < 0 and chars < 0:
                # Everything up to the end was read: what was kept back is
                # whole now.
                text += self._decoder.feed(None, True, False)
            return text

        def reset(self):
            super().reset()
            self._decoder.reset()

    return _codecs.CodecInfo(name=name, encode=encode, decode=_uescape.decode_escapes,
                             incrementalencoder=IncrementalEncoder, incrementaldecoder=IncrementalDecoder,
                             streamwriter=StreamWriter, streamreader=StreamReader)


_WINDOW = ("uescape", _uescape.WINDOW_ESCAPES, _uescape.encode_window)
_OWN = ("uescape-own", _uescape.OWN_ESCAPES, _uescape.encode_own)
_CODECS = {"uescape": _WINDOW, "uescape_own": _OWN, "uescape-own": _OWN}


def _search(name):
    # Python hands the name lower-cased, with hyphens and spaces as
    # underscores.
    if name in _CODECS:
        return _codec_info(*_CODECS[name])
    return None


_codecs.register(_search)
