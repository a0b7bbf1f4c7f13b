// uescape._uescape: the library's calls for Python, with pybind11. Input
// is read as UTF-8 (a str) or as it is (bytes), the GIL is released while
// the library converts (but for short texts), and what it
// says is raised as Python's errors: UnicodeDecodeError for input that is
// not in its encoding, MemoryError, ValueError for a bad argument.
#include <pybind11/pybind11.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <new>
#include <string>
#include <string_view>

#include "uescape.h"

namespace py = pybind11;

namespace {

// The mode for the Python names: escapes "window" or "own", lines, the
// input's encoding "utf-8" or "gbk".
unsigned ConversionMode(const std::string& escapes, bool lines, const std::string& encoding) {
  unsigned mode;
  if (escapes == "window") {
    mode = UESCAPE_WINDOW_ESCAPES;
  } else if (escapes == "own") {
    mode = UESCAPE_OWN_ESCAPES;
  } else {
    throw py::value_error("escapes must be \"window\" or \"own\", not \"" + escapes + "\"");
  }
  if (lines) {
    if (mode == UESCAPE_OWN_ESCAPES) throw py::value_error("lines has no meaning with own escapes");
    mode |= UESCAPE_LINES;
  }
  if (encoding == "gbk") {
    mode |= UESCAPE_FROM_GBK;
  } else if (encoding != "utf-8") {
    throw py::value_error("encoding must be \"utf-8\" or \"gbk\", not \"" + encoding + "\"");
  }
  return mode;
}

unsigned DecodingMode(const std::string& encoding) {
  if (encoding == "gbk") return UESCAPE_DECODE | UESCAPE_FROM_GBK;
  if (encoding != "utf-8") throw py::value_error("encoding must be \"utf-8\" or \"gbk\", not \"" + encoding + "\"");
  return UESCAPE_DECODE;
}

// The bytes to convert: a str's UTF-8 (a str is always UTF-8, whatever
// `encoding` says of bytes), or a bytes-like object's bytes. A str and
// bytes cannot change, so their own bytes are read where they are (the
// caller holds them); anything else is copied, so that nothing can change
// it while the GIL is released.
struct InputBytes {
  std::string_view bytes;
  std::string copy;

  InputBytes(const py::handle& text, const std::string& encoding) {
    if (PyUnicode_Check(text.ptr())) {
      if (encoding != "utf-8") throw py::value_error("a str is read as UTF-8: encoding names the encoding of bytes");
      Py_ssize_t size;
      const char* const utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
      if (utf8 == nullptr) throw py::error_already_set();  // a lone surrogate: UnicodeEncodeError
      bytes = std::string_view(utf8, static_cast<std::size_t>(size));
      return;
    }
    if (PyBytes_Check(text.ptr())) {
      bytes = std::string_view(PyBytes_AS_STRING(text.ptr()), static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr())));
      return;
    }
    Py_buffer view;
    if (PyObject_GetBuffer(text.ptr(), &view, PyBUF_SIMPLE) != 0) {
      PyErr_Clear();
      throw py::type_error("expected a str or a bytes-like object, not " +
                           std::string(Py_TYPE(text.ptr())->tp_name));
    }
    copy.assign(static_cast<const char*>(view.buf), static_cast<std::size_t>(view.len));
    PyBuffer_Release(&view);
    bytes = copy;
  }
};

// Texts up to this size are converted without releasing the GIL, which
// costs more than they take (as hashlib does for short data).
constexpr std::size_t kLeastUnlocked = 2048;

// Room for the output: on the stack where it is small, else on the heap,
// left as it is (the library writes what it says it wrote).
class OutputRoom {
 public:
  explicit OutputRoom(std::size_t bytes) : size_(bytes) {
    if (bytes > sizeof small_) {
      heap_.reset(new (std::nothrow) char[bytes]);
      if (!heap_) throw std::bad_alloc();
    }
  }
  char* data() { return heap_ ? heap_.get() : small_; }
  std::size_t size() const { return size_; }

 private:
  char small_[4096];
  std::unique_ptr<char[]> heap_;
  std::size_t size_;
};

[[noreturn]] void RaiseMalformed(const std::string& encoding, std::string_view input, std::size_t at,
                                 std::uint64_t offsetInText) {
  const std::string reason = (encoding == "gbk" ? "not code page 936 at byte " : "not UTF-8 at byte ") +
                             std::to_string(offsetInText) + " (counted from 0)";
  const std::size_t start = std::min(at, input.size());
  PyObject* const error = PyUnicodeDecodeError_Create(encoding.c_str(), input.data(),
                                                      static_cast<Py_ssize_t>(input.size()),
                                                      static_cast<Py_ssize_t>(start),
                                                      static_cast<Py_ssize_t>(std::min(start + 1, input.size())),
                                                      reason.c_str());
  if (error != nullptr) {
    PyErr_SetObject(PyExc_UnicodeDecodeError, error);
    Py_DECREF(error);
  }
  throw py::error_already_set();
}

void RaiseStatus(int status) {
  if (status == UESCAPE_NO_MEMORY) throw std::bad_alloc();
  throw py::value_error(uescape_status_text(status));
}

// The output as Python has it: bytes of escapes for the codecs, a str
// otherwise (escapes are ASCII, copied as they are; decoded text is
// UTF-8).
py::object Output(std::string_view bytes, bool asBytes, bool ascii) {
  if (asBytes) return py::bytes(bytes.data(), bytes.size());
  PyObject* text;
  if (ascii) {
    text = PyUnicode_New(static_cast<Py_ssize_t>(bytes.size()), 127);
    if (text != nullptr && !bytes.empty()) std::memcpy(PyUnicode_1BYTE_DATA(text), bytes.data(), bytes.size());
  } else {
    text = PyUnicode_DecodeUTF8(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), "strict");
  }
  if (text == nullptr) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// Escapes (ASCII) of a long text go straight into the str or bytes that
// holds them, made with the room they may need and cut to what they took.
py::object ConvertIntoObject(unsigned mode, std::string_view input, std::size_t room, const std::string& encoding,
                             bool asBytes) {
  PyObject* object = asBytes ? PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(room))
                             : PyUnicode_New(static_cast<Py_ssize_t>(room), 127);
  if (object == nullptr) throw py::error_already_set();  // MemoryError
  char* const out = asBytes ? PyBytes_AS_STRING(object) : reinterpret_cast<char*>(PyUnicode_1BYTE_DATA(object));
  uescape_result result;
  {
    py::gil_scoped_release unlocked;
    result = uescape_convert(mode, input.data(), input.size(), out, room);
  }
  if (result.status != UESCAPE_OK) {
    Py_DECREF(object);
    if (result.status == UESCAPE_MALFORMED) RaiseMalformed(encoding, input, result.read, result.read);
    RaiseStatus(result.status);
  }
  const int resized = asBytes ? _PyBytes_Resize(&object, static_cast<Py_ssize_t>(result.written))
                              : PyUnicode_Resize(&object, static_cast<Py_ssize_t>(result.written));
  if (resized != 0) throw py::error_already_set();
  return py::reinterpret_steal<py::object>(object);
}

py::object ConvertWhole(unsigned mode, const py::handle& text, const std::string& encoding, bool asBytes) {
  const InputBytes input(text, encoding);
  const std::size_t room = uescape_output_room(mode, input.bytes.size());
  const bool ascii = (mode & UESCAPE_DECODE) == 0;
  if (ascii && input.bytes.size() >= kLeastUnlocked) return ConvertIntoObject(mode, input.bytes, room, encoding, asBytes);
  OutputRoom output(room);
  auto convert = [&] {
    return uescape_convert(mode, input.bytes.data(), input.bytes.size(), output.data(), output.size());
  };
  uescape_result result;
  if (input.bytes.size() < kLeastUnlocked) {
    result = convert();
  } else {
    py::gil_scoped_release unlocked;
    result = convert();
  }
  if (result.status == UESCAPE_MALFORMED) RaiseMalformed(encoding, input.bytes, result.read, result.read);
  if (result.status != UESCAPE_OK) RaiseStatus(result.status);
  return Output(std::string_view(output.data(), result.written), asBytes, ascii);
}

// A text in pieces: the library's stream, one thread at a time.
class Stream {
 public:
  Stream(unsigned mode, std::string encoding)
      : encoding_(std::move(encoding)), decoding_((mode & UESCAPE_DECODE) != 0) {
    const int status = uescape_stream_init(&stream_, mode);
    if (status != UESCAPE_OK) RaiseStatus(status);
  }
  ~Stream() { uescape_stream_end(&stream_); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  py::object Feed(const py::handle& piece, bool finish, bool asBytes) {
    std::optional<InputBytes> whole;
    if (!piece.is_none()) whole.emplace(piece, encoding_);
    const std::string_view input = whole ? whole->bytes : std::string_view();
    std::string output;
    int status;
    std::uint64_t malformedAt = 0, pieceStart = 0;
    {
      py::gil_scoped_release unlocked;
      std::lock_guard lock(mutex_);
      pieceStart = stream_.total_in;
      stream_.next_in = input.data();
      stream_.avail_in = input.size();
      char buffer[1 << 14];
      do {
        stream_.next_out = buffer;
        stream_.avail_out = sizeof buffer;
        status = uescape_stream_convert(&stream_, finish ? UESCAPE_FINISH : UESCAPE_MORE);
        output.append(buffer, sizeof buffer - stream_.avail_out);
      } while (status == UESCAPE_OUTPUT_FULL);
      malformedAt = stream_.malformed_at;
      if (status == UESCAPE_MALFORMED) uescape_stream_reset(&stream_);
    }
    if (status == UESCAPE_MALFORMED) {
      // Where in this piece (a byte that an earlier piece left open
      // counts as its first).
      const std::size_t at = malformedAt > pieceStart ? static_cast<std::size_t>(malformedAt - pieceStart) : 0;
      RaiseMalformed(encoding_, input, at, malformedAt);
    }
    if (status != UESCAPE_OK) RaiseStatus(status);
    return Output(output, asBytes, !decoding_);
  }

  void Reset() {
    py::gil_scoped_release unlocked;
    std::lock_guard lock(mutex_);
    uescape_stream_reset(&stream_);
  }

 private:
  std::string encoding_;
  bool decoding_;
  uescape_stream stream_{};
  std::mutex mutex_;
};

}  // namespace

PYBIND11_MODULE(_uescape, module) {
  module.doc() = "UEscape's conversions (libuescape) for Python; see the package uescape.";
  module.attr("__version__") = uescape_version();

  module.def(
      "convert",
      [](const py::handle& text, const std::string& escapes, bool lines, const std::string& encoding, bool asBytes) {
        return ConvertWhole(ConversionMode(escapes, lines, encoding), text, encoding, asBytes);
      },
      py::arg("text"), py::kw_only(), py::arg("escapes") = "window", py::arg("lines") = false,
      py::arg("encoding") = "utf-8", py::arg("as_bytes") = false);
  module.def(
      "decode",
      [](const py::handle& text, const std::string& encoding, bool asBytes) {
        return ConvertWhole(DecodingMode(encoding), text, encoding, asBytes);
      },
      py::arg("text"), py::kw_only(), py::arg("encoding") = "utf-8", py::arg("as_bytes") = false);

  py::class_<Stream>(module, "Stream")
      .def(py::init([](const std::string& kind, const std::string& escapes, bool lines, const std::string& encoding) {
             const unsigned mode = kind == "decode" ? DecodingMode(encoding) : ConversionMode(escapes, lines, encoding);
             return new Stream(mode, encoding);
           }),
           py::arg("kind"), py::arg("escapes"), py::arg("lines"), py::arg("encoding"))
      .def("feed", &Stream::Feed, py::arg("piece"), py::arg("finish"), py::arg("as_bytes"))
      .def("reset", &Stream::Reset);
}
