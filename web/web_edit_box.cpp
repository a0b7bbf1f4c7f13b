#include "web/web_edit_box.h"

#include <algorithm>

#include "cp936/cp936_codec.h"
#include "web/page_imports.h"

namespace uescape {

Text WebEditBox::ReadBox() const {
  Text utf8(page::BoxTextLength(unitId_), '\0');
  page::BoxTextCopy(unitId_, utf8.data());
  return EncodeBoxText(View(utf8));
}

Text WebEditBox::GetText() {
  if (pending_) return *pending_;
  Text text = ReadBox();
  if (writes_ == Writes::kDeferred && !read_) read_ = text;
  return text;
}

void WebEditBox::SetText(Text text) {
  if (writes_ == Writes::kDeferred) {
    // The box keeps line breaks its own way and gives each back as CR LF,
    // and a byte that is no character comes back as the character it
    // showed: a read after the write gives what the box would. A text the
    // box gave, or would give, comes back as it is; most steps of the
    // normalisation change nothing and are spared the pass.
    const std::optional<Text>& holds = pending_ ? pending_ : read_;
    pending_ = holds && *holds == text ? std::move(text) : RoundTripBoxText(View(text));
    return;
  }
  const Text utf8 = DecodeToBoxText(View(text));
  page::BoxSetText(unitId_, utf8.data(), utf8.size());
}

void WebEditBox::Flush() {
  if (!pending_) return;
  // A text that the normalisation left as it was is not put in again: the
  // user's caret, scroll position and undo history stay.
  if (!read_ || *read_ != *pending_) {
    const Text utf8 = DecodeToBoxText(View(*pending_));
    page::BoxSetText(unitId_, utf8.data(), utf8.size());
  }
  pending_.reset();
  read_.reset();
}

void WebEditBox::AppendText(std::string_view text) {
  Flush();
  if (text.empty()) return;
  // Escapes are ASCII, which reads the same in UTF-8: handed over as they are.
  if (std::all_of(text.begin(), text.end(), [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
    page::BoxAppendText(unitId_, text.data(), text.size());
    return;
  }
  const Text utf8 = DecodeToBoxText(text);
  page::BoxAppendText(unitId_, utf8.data(), utf8.size());
}

}  // namespace uescape
