// A QPlainTextEdit seen as a text box of code page 936 text.
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <optional>
#include <string_view>

#include "engine/text_box.h"

namespace uescape {

// The box's text with every line break as CR LF, the way the conversion
// reads line breaks: the document keeps a line break as the end of a
// block (or, for Shift+Enter, as a line separator inside one).
QString TextWithCrLf(QString text);

class QtEditBox : public TextBox {
 public:
  enum class Writes {
    kImmediate,
    // Writes are kept until Flush (or the end of the box's life) and reads
    // see them: a run of writes with no event handled in between shows
    // the user nothing but the last one, yet each costs the box a full
    // re-layout of its text. The box is left as the last write would
    // leave it.
    kDeferred,
  };

  explicit QtEditBox(QPlainTextEdit* box, Writes writes = Writes::kImmediate)
      : box_(box), writes_(writes) {}
  ~QtEditBox() override { Flush(); }
  QtEditBox(const QtEditBox&) = delete;
  QtEditBox& operator=(const QtEditBox&) = delete;

  Text GetText() override;
  void SetText(Text text) override;
  void AppendText(std::string_view text) override;

  // Puts a deferred write into the box, as that write would have.
  void Flush();

 private:
  // What a write of a text the box holds already changes: the caret at
  // the start, nothing selected, scrolled to the top left, no undo history.
  void ResetAsRewritten();

  QPlainTextEdit* box_;
  Writes writes_;
  // What a read of the box would give after the deferred writes.
  std::optional<Text> pending_;
  // The last deferred write as the box would be given it, where it was
  // worked out on the way.
  std::optional<QString> pendingUnicode_;
  // What the box gave when it was first read, before any write, and the
  // text it held then.
  std::optional<Text> read_;
  std::optional<QString> held_;
};

}  // namespace uescape
