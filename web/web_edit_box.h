// A box of the page seen as a text box of code page 936 text.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/text_box.h"

namespace uescape {

class WebEditBox : public TextBox {
 public:
  enum class Writes {
    kImmediate,
    // Writes are kept until Flush (or the end of the box's life) and reads
    // see them: a run of writes with no event handled in between shows
    // the user nothing but the last one, yet each would cost the page a
    // new layout of the box's text.
    kDeferred,
  };

  explicit WebEditBox(std::int32_t unitId, Writes writes = Writes::kImmediate)
      : unitId_(unitId), writes_(writes) {}
  ~WebEditBox() override { Flush(); }
  WebEditBox(const WebEditBox&) = delete;
  WebEditBox& operator=(const WebEditBox&) = delete;

  Text GetText() override;
  void SetText(Text text) override;
  void AppendText(std::string_view text) override;

  // Puts a deferred write into the box, as that write would have.
  void Flush();

 private:
  Text ReadBox() const;

  std::int32_t unitId_;
  Writes writes_;
  // What a read of the box would give after the deferred writes.
  std::optional<Text> pending_;
  // What the box gave when it was first read, before any write, and the
  // text (UTF-8) it held then.
  std::optional<Text> read_;
  std::optional<Text> held_;
};

}  // namespace uescape
