// Between the boxes' Unicode text and the code page 936 bytes that the
// conversion works on, through ICU's converter for the Windows code page:
// U+20AC is the byte 80, every two-byte character maps both ways as on
// Windows, and a character that code page 936 cannot hold becomes "?".
#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

#include "engine/text.h"

namespace uescape {

Text UnicodeToGbk(QStringView unicode);
QString GbkToUnicode(std::string_view gbk);

}  // namespace uescape
