#include "records/windows1252.h"

namespace records {

namespace {

// Unicode for the bytes 0x80 to 0x9F; the rest is Latin-1.
constexpr char16_t HighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

char16_t FromWindows1252(uchar byte)
{
    return byte >= 0x80 && byte < 0xA0 ? HighHalf[byte - 0x80] : char16_t(byte);
}

bool InWindows1252(char32_t character)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return true;
    for (char16_t mapped : HighHalf) {
        if (mapped == character)
            return true;
    }
    return false;
}

bool AllInWindows1252(QStringView text)
{
    for (const QChar c : text) {
        // Latin-1 at both ends, the common case; no character beyond U+FFFF is held.
        if (c.unicode() < 0x80 || (c.unicode() >= 0xA0 && c.unicode() <= 0xFF))
            continue;
        if (c.isSurrogate() || !InWindows1252(c.unicode()))
            return false;
    }
    return true;
}

} // namespace records
