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
    // re-layout of its text.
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

  // Puts a deferred write into the box, unless the box holds that text
  // already.
  void Flush();

 private:
  QPlainTextEdit* box_;
  Writes writes_;
  // What the box would hold after the deferred writes, line breaks as CR
  // LF, so that a read gives back what a read of the box would.
  std::optional<QString> pending_;
};

}  // namespace uescape
