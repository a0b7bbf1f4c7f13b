#include "web/web_edit_box.h"

#include <algorithm>

#include "cp936/cp936_codec.h"
#include "web/page_imports.h"

namespace uescape {

namespace {

// The box's text as it holds it after a write of `utf8`: every line break
// an LF.
Text AsBoxHoldsIt(std::string_view utf8) {
  Text held;
  held.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    if (utf8[at] != '\r') {
      held.push_back(utf8[at]);
      continue;
    }
    held.push_back('\n');
    if (at + 1 < utf8.size() && utf8[at + 1] == '\n') ++at;
  }
  return held;
}

}  // namespace

Text WebEditBox::ReadBox() const {
  Text utf8(page::BoxTextLength(unitId_), '\0');
  page::BoxTextCopy(unitId_, utf8.data());
  return utf8;
}

Text WebEditBox::GetText() {
  if (pending_) return *pending_;
  Text held = ReadBox();
  Text text = EncodeBoxText(View(held));
  if (writes_ == Writes::kDeferred && !read_) {
    read_ = text;
    held_ = std::move(held);
  }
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
  // A box given the text it holds keeps its caret, scroll position and
  // undo history, as the browser does: it is not given it. The text is
  // compared as the box holds it, not as it reads: a character that code
  // page 936 lacks reads as "?", and the box must then be given the "?".
  const Text utf8 = DecodeToBoxText(View(*pending_));
  const Text held = held_ ? std::move(*held_) : ReadBox();
  if (AsBoxHoldsIt(View(utf8)) != held) page::BoxSetText(unitId_, utf8.data(), utf8.size());
  pending_.reset();
  read_.reset();
  held_.reset();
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
