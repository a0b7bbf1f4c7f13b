#include "qt/qt_edit_box.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "qt/gbk_codec.h"

namespace uescape {

QString TextWithCrLf(QString text) {
  // The document turns CR LF, a lone CR, a lone LF and U+2029 each into
  // the end of a block, and keeps U+2028 as a line break inside one.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar(u'\r'), QChar(u'\n'));
  text.replace(QChar::ParagraphSeparator, QChar(u'\n'));
  text.replace(QChar::LineSeparator, QChar(u'\n'));
  text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
  return text;
}

namespace {

// The text the box holds after a write of `unicode`: every line break the
// end of a block.
QString AsBoxHoldsIt(QString unicode) {
  unicode.replace(QStringLiteral("\r\n"), QString(QChar::ParagraphSeparator));
  unicode.replace(QChar(u'\r'), QChar::ParagraphSeparator);
  unicode.replace(QChar(u'\n'), QChar::ParagraphSeparator);
  return unicode;
}

}  // namespace

Text QtEditBox::GetText() {
  if (pending_) return *pending_;
  // The raw text, not toPlainText(), which would also turn no-break spaces
  // into spaces.
  QString held = box_->document()->toRawText();
  Text text = UnicodeToGbk(TextWithCrLf(held));
  if (writes_ == Writes::kDeferred && !read_) {
    read_ = text;
    held_ = std::move(held);
  }
  return text;
}

void QtEditBox::SetText(Text text) {
  if (writes_ == Writes::kImmediate) {
    box_->setPlainText(GbkToUnicode(View(text)));
    return;
  }
  // The box keeps line breaks its own way and gives each back as CR LF,
  // and a byte that is no character, or a character that code page 936
  // lacks, comes back as "?": a read after the write gives what the box
  // would. A text the box gave, or would give, reads back as it is; most
  // steps of the normalisation change nothing and are spared the passes.
  const std::optional<Text>& holds = pending_ ? pending_ : read_;
  if (holds && *holds == text) {
    pending_ = std::move(text);
    pendingUnicode_.reset();
    return;
  }
  pendingUnicode_ = GbkToUnicode(View(text));
  pending_ = UnicodeToGbk(TextWithCrLf(*pendingUnicode_));
}

void QtEditBox::Flush() {
  if (!pending_) return;
  const QString unicode = pendingUnicode_ ? *pendingUnicode_ : GbkToUnicode(View(*pending_));
  const QString held = held_ ? *held_ : box_->document()->toRawText();
  if (AsBoxHoldsIt(unicode) == held) {
    // The same text laid out anew would look the same: only what the
    // write resets is reset (for a long text, laying it out again costs
    // nearly as much as showing the escapes does).
    ResetAsRewritten();
  } else {
    box_->setPlainText(unicode);
  }
  pending_.reset();
  pendingUnicode_.reset();
  read_.reset();
  held_.reset();
}

void QtEditBox::ResetAsRewritten() {
  QTextDocument* document = box_->document();
  document->clearUndoRedoStacks();
  // The caret at the start, scrolled into view: the box's top left. Moving
  // the caret makes the box find where on the screen it stood and stands,
  // shaping the text around both places anew; where the caret stands at
  // the start already, only the view is moved.
  const QTextCursor caret = box_->textCursor();
  if (caret.position() != 0 || caret.hasSelection()) {
    box_->setTextCursor(QTextCursor(document));
    return;
  }
  box_->horizontalScrollBar()->setValue(box_->horizontalScrollBar()->minimum());
  box_->verticalScrollBar()->setValue(box_->verticalScrollBar()->minimum());
}

void QtEditBox::AppendText(std::string_view text) {
  Flush();
  if (text.empty()) return;
  // At the very end, wherever the caret or a selection stands; the
  // selected text stays as it is, and the caret ends after the new text.
  QTextCursor end(box_->document());
  end.movePosition(QTextCursor::End);
  // An append cannot be undone, and leaves nothing to undo before it.
  QTextDocument* document = box_->document();
  document->setUndoRedoEnabled(false);
  end.insertText(GbkToUnicode(text));
  document->setUndoRedoEnabled(true);
  // A caret that stood at the end has moved on with the new text; setting
  // it again would make the box shape the text around it twice more.
  const QTextCursor caret = box_->textCursor();
  if (caret.position() != end.position() || caret.hasSelection()) box_->setTextCursor(end);
  box_->ensureCursorVisible();
}

}  // namespace uescape
