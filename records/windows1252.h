#pragma once

#include <QStringView>

namespace records {

// Windows-1252, the code page of speech files, one byte per character. The
// five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the
// C1 controls of the same number, as Windows converts them.

// The character a byte stands for.
char16_t FromWindows1252(uchar byte);

// Whether the code page holds the character.
bool InWindows1252(char32_t character);

// Whether the code page holds every character of the text.
bool AllInWindows1252(QStringView text);

} // namespace records
