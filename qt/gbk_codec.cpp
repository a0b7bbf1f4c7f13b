#include "qt/gbk_codec.h"

#include <unicode/ucnv.h>

#include <climits>
#include <memory>

namespace uescape {
namespace {

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// One converter for the program's one thread; it keeps no state between
// calls, since every call converts a whole text.
UConverter* Cp936() {
  static const Converter converter = [] {
    UErrorCode status = U_ZERO_ERROR;
    Converter opened(ucnv_open("windows-936-2000", &status));
    if (U_FAILURE(status)) return Converter();
    ucnv_setSubstChars(opened.get(), "?", 1, &status);
    return opened;
  }();
  return converter.get();
}

}  // namespace

Text UnicodeToGbk(QStringView unicode) {
  UConverter* converter = Cp936();
  if (converter == nullptr || unicode.isEmpty() || unicode.size() > INT_MAX / 2) return Text();
  const auto* source = reinterpret_cast<const UChar*>(unicode.utf16());
  const int32_t length = static_cast<int32_t>(unicode.size());
  // At most two bytes for each UTF-16 unit.
  Text bytes(static_cast<std::size_t>(length) * 2, '\0');
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetFromUnicode(converter);
  const int32_t written = ucnv_fromUChars(converter, bytes.data(), static_cast<int32_t>(bytes.size()),
                                          source, length, &status);
  if (U_FAILURE(status)) return Text();
  bytes.resize(static_cast<std::size_t>(written));
  // A text holds no zero byte: a NUL in the box is a character the
  // conversion's texts cannot hold, like any other.
  for (char& byte : bytes) {
    if (byte == '\0') byte = '?';
  }
  return bytes;
}

QString GbkToUnicode(std::string_view gbk) {
  UConverter* converter = Cp936();
  if (converter == nullptr || gbk.empty() || gbk.size() > INT_MAX / 2) return QString();
  // Never more UTF-16 units than bytes.
  QString unicode(static_cast<qsizetype>(gbk.size()), Qt::Uninitialized);
  UErrorCode status = U_ZERO_ERROR;
  ucnv_resetToUnicode(converter);
  const int32_t written =
      ucnv_toUChars(converter, reinterpret_cast<UChar*>(unicode.data()), static_cast<int32_t>(unicode.size()),
                    gbk.data(), static_cast<int32_t>(gbk.size()), &status);
  if (U_FAILURE(status)) return QString();  // the missing terminator is only a warning
  unicode.resize(written);
  return unicode;
}

}  // namespace uescape
