/*
 * Wraps the library's uescape_stream as a Python type whose objects convert one text fed in
 * pieces. StreamNew parses the mode, allocates the object's mutex and starts the stream through
 * StartStream, and StreamDealloc ends the stream and frees the mutex. feed, reset, __reduce__ and
 * __setstate__ each hold a StreamLock while they touch the stream, so calls from several threads
 * run one after another. feed writes into an Answer, doubling its room each time the library
 * reports a full output, and turns the library's statuses into Python exceptions.
 */
#include "stream_type.h"

#include <mutex>
#include <new>

#include "answer.h"
#include "call_arguments.h"
#include "conversions.h"
#include "input_bytes.h"
#include "uescape.h"

namespace uescape::python {
namespace {

// tp_alloc hands out raw memory and runs no C++ constructor, so the mutex lives on the heap behind
// a pointer, and the stream is set up only by uescape_stream_init.
struct StreamObject {
  PyObject_HEAD
  unsigned mode;
  uescape_stream stream;
  std::mutex* mutex;
};

// Holds the stream's lock: taken at once where it is free, else with the
// GIL released while waiting, so that the thread that holds it can go on.
class StreamLock {
 public:
  // try_lock first spares the GIL round trip when no other thread holds the lock. Without
  // releasing the GIL while waiting, a holder that needs the GIL again (feed at its end,
  // __reduce__ to make its bytes) would wait on this thread forever.
  explicit StreamLock(StreamObject* self) : mutex_(*self->mutex) {
    if (!mutex_.try_lock()) {
      Py_BEGIN_ALLOW_THREADS mutex_.lock();
      Py_END_ALLOW_THREADS
    }
  }
  ~StreamLock() { mutex_.unlock(); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  std::mutex& mutex_;
};

// Returns false with a Python error set: ValueError naming the mode for UESCAPE_BAD_ARGUMENT, and
// RaiseStatus for any other failure.
bool StartStream(StreamObject* self, unsigned mode) {
  self->mode = mode;
  const int status = uescape_stream_init(&self->stream, mode);
  if (status == UESCAPE_BAD_ARGUMENT) {
    PyErr_Format(PyExc_ValueError, "not a mode of the library's: %u", mode);
    return false;
  }
  if (status != UESCAPE_OK) {
    RaiseStatus(status);
    return false;
  }
  return true;
}

PyObject* StreamNew(PyTypeObject* type, PyObject* arguments, PyObject* keywords) {
  unsigned mode;
  static const char* names[] = {"mode", nullptr};
  if (!PyArg_ParseTupleAndKeywords(arguments, keywords, "I:Stream", const_cast<char**>(names), &mode)) return nullptr;
  auto* const self = reinterpret_cast<StreamObject*>(type->tp_alloc(type, 0));
  if (self == nullptr) return nullptr;
  self->mutex = new (std::nothrow) std::mutex;
  if (self->mutex == nullptr || !StartStream(self, mode)) {
    // StartStream sets its own error, so MemoryError is raised here only when the mutex could not
    // be allocated.
    if (self->mutex == nullptr) PyErr_NoMemory();
    Py_DECREF(self);
    return nullptr;
  }
  return reinterpret_cast<PyObject*>(self);
}

void StreamDealloc(StreamObject* self) {
  uescape_stream_end(&self->stream);
  delete self->mutex;
  // An instance of a heap type holds a reference to its type.
  PyTypeObject* const type = Py_TYPE(self);
  // The type is read before tp_free and released only after it, because the object's memory is
  // gone once tp_free returns.
  type->tp_free(reinterpret_cast<PyObject*>(self));
  Py_DECREF(type);
}

// feed(piece, finish, as_bytes): the output that the piece decides (None
// for no piece), the end of the text's too with finish.
PyObject* StreamFeed(StreamObject* self, PyObject* const* arguments, Py_ssize_t count, PyObject* names) {
  Parameter parameters[] = {{"piece", Py_None}, {"finish", Py_False}, {"as_bytes", Py_False}};
  if (!TakeArguments("feed", arguments, count, names, parameters, 3, 3, 1)) return nullptr;
  // PyObject_IsTrue returns -1 with an error set when truth testing raises, which the next line
  // checks.
  const int finish = PyObject_IsTrue(parameters[1].value);
  const int asBytes = PyObject_IsTrue(parameters[2].value);
  if (finish < 0 || asBytes < 0) return nullptr;
  InputBytes input;
  // With no piece the input stays empty, so a call such as feed(None, finish=True) only flushes
  // what earlier pieces left open.
  if (parameters[0].value != Py_None && !input.Read(parameters[0].value, self->mode)) return nullptr;
  // A decoding stream always answers text; otherwise as_bytes chooses escapes as bytes over
  // escapes as a str.
  const AnswerKind kind = (self->mode & UESCAPE_DECODE) ? AnswerKind::kText
                          : asBytes                     ? AnswerKind::kEscapeBytes
                                                        : AnswerKind::kEscapes;
  Answer answer(kind);
  // Room for the piece and what a cut before it left open; more where it
  // runs out (output of an earlier call that is still to write).
  if (!answer.Reserve(uescape_output_room(self->mode, input.size() + 16), Placement::kWhereItFits)) return nullptr;
  int status;
  unsigned long long pieceStart, malformedAt;
  std::size_t written = 0;
  // grown starts true so that a loop that ends without ever growing is not taken for a memory
  // failure.
  bool grown = true;
  {
    StreamLock lock(self);
    uescape_stream& stream = self->stream;
    // The GIL is given up only for pieces of at least kLeastUnlocked bytes, and only after the
    // stream's lock is held.
    PyThreadState* unlocked = input.size() >= kLeastUnlocked ? PyEval_SaveThread() : nullptr;
    // total_in before this piece is kept to turn the library's malformed_at, counted over the
    // whole text, into an offset in this piece.
    pieceStart = stream.total_in;
    stream.next_in = input.data();
    stream.avail_in = input.size();
    for (;;) {
      // next_out and avail_out are recomputed on every pass from the offset written, since Grow
      // may move the buffer.
      stream.next_out = answer.data() + written;
      stream.avail_out = answer.room() - written;
      status = uescape_stream_convert(&stream, finish ? UESCAPE_FINISH : UESCAPE_MORE);
      written = static_cast<std::size_t>(stream.next_out - answer.data());
      if (status != UESCAPE_OUTPUT_FULL) break;
      // Doubles the room: a 100-byte answer that fills asks for 200, and the next pass gets 200
      // minus what is already written. A failed Grow leaves grown false and ends the loop.
      if (!(grown = answer.Grow(2 * answer.room()))) break;
    }
    malformedAt = stream.malformed_at;
    // Reset so that the next feed does not continue from a failed conversion's state.
    if (status == UESCAPE_MALFORMED || !grown) uescape_stream_reset(&stream);
    // The thread state comes back before the lock's destructor runs and before any Python call
    // below.
    if (unlocked != nullptr) PyEval_RestoreThread(unlocked);
  }
  if (!grown) return PyErr_NoMemory();
  if (status == UESCAPE_MALFORMED) {
    // Where in this piece: a byte that an earlier piece left open counts
    // as its first.
    const std::size_t at = malformedAt > pieceStart ? static_cast<std::size_t>(malformedAt - pieceStart) : 0;
    RaiseMalformed(self->mode, input.data(), input.size(), at, malformedAt);
    return nullptr;
  }
  if (status != UESCAPE_OK) {
    RaiseStatus(status);
    return nullptr;
  }
  return answer.Take(written);
}

PyObject* StreamReset(StreamObject* self, PyObject*) {
  StreamLock lock(self);
  uescape_stream_reset(&self->stream);
  Py_RETURN_NONE;
}

// Pickled as its mode and what the library saves of its text so far.
PyObject* StreamReduce(StreamObject* self, PyObject*) {
  PyObject* state;
  {
    StreamLock lock(self);
    // A null buffer of size 0 asks only for the size; the second call writes into the bytes object
    // made for it.
    const std::size_t size = uescape_stream_save(&self->stream, nullptr, 0);
    state = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
    if (state == nullptr) return nullptr;
    uescape_stream_save(&self->stream, PyBytes_AS_STRING(state), size);
  }
  // Gives (type, (mode,), state): unpickling calls Stream(mode) and then __setstate__(state). "N"
  // hands the state's reference to the tuple.
  return Py_BuildValue("O(I)N", reinterpret_cast<PyObject*>(Py_TYPE(self)), self->mode, state);
}

PyObject* StreamSetState(StreamObject* self, PyObject* state) {
  if (!PyBytes_Check(state)) {
    PyErr_Format(PyExc_TypeError, "a Stream's state is bytes, not %.100s", Py_TYPE(state)->tp_name);
    return nullptr;
  }
  StreamLock lock(self);
  // Loading runs under the lock, so it cannot interleave with a feed in another thread.
  if (uescape_stream_load(&self->stream, PyBytes_AS_STRING(state), static_cast<std::size_t>(PyBytes_GET_SIZE(state))) !=
      UESCAPE_OK) {
    PyErr_SetString(PyExc_ValueError, "not the state of a stream of this mode, saved by this version of uescape");
    return nullptr;
  }
  Py_RETURN_NONE;
}

PyMethodDef kStreamMethods[] = {
    {"feed", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(StreamFeed)), METH_FASTCALL | METH_KEYWORDS,
     "feed(piece, finish=False, as_bytes=False): the output that the piece decides."},
    {"reset", reinterpret_cast<PyCFunction>(StreamReset), METH_NOARGS, "Forgets the text so far."},
    {"__reduce__", reinterpret_cast<PyCFunction>(StreamReduce), METH_NOARGS, "Its mode and its text so far."},
    {"__setstate__", reinterpret_cast<PyCFunction>(StreamSetState), METH_O, "Goes on from a state pickled."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot kStreamSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(StreamNew)},
    {Py_tp_dealloc, reinterpret_cast<void*>(StreamDealloc)},
    {Py_tp_methods, kStreamMethods},
    {Py_tp_doc, const_cast<char*>("Stream(mode): a text in pieces in a mode of the library's (uescape.h).")},
    {0, nullptr},
};

// Built as a heap type; without Py_TPFLAGS_BASETYPE it cannot be subclassed from Python.
PyType_Spec kStreamSpec = {"uescape._uescape.Stream", sizeof(StreamObject), 0, Py_TPFLAGS_DEFAULT, kStreamSlots};

}  // namespace

bool AddStreamType(PyObject* module) {
  PyObject* const type = PyType_FromSpec(&kStreamSpec);
  if (type == nullptr) return false;
  // PyModule_AddObject takes the type's reference only when it succeeds, so on failure it is
  // released here.
  if (PyModule_AddObject(module, "Stream", type) != 0) {
    Py_DECREF(type);
    return false;
  }
  return true;
}

}  // namespace uescape::python
