#include "qt/qt_edit_box.h"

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

Text QtEditBox::GetText() {
  // The raw text, not toPlainText(), which would also turn no-break spaces
  // into spaces.
  const QString text = pending_ ? *pending_ : TextWithCrLf(box_->document()->toRawText());
  return UnicodeToGbk(text);
}

void QtEditBox::SetText(Text text) {
  QString unicode = GbkToUnicode(View(text));
  if (writes_ == Writes::kDeferred) {
    pending_ = TextWithCrLf(std::move(unicode));
    return;
  }
  box_->setPlainText(unicode);
}

void QtEditBox::Flush() {
  if (!pending_) return;
  // A text that the normalisation left as it was is not put in again: the
  // box would lay all of it out anew (for a long line, nearly as long as
  // showing the escapes takes), and the user's caret, scroll position and
  // undo history would be lost for nothing.
  if (*pending_ != TextWithCrLf(box_->document()->toRawText())) box_->setPlainText(*pending_);
  pending_.reset();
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
  box_->setTextCursor(end);
  box_->ensureCursorVisible();
}

}  // namespace uescape
