#pragma once

// Helpers shared by the fuzz targets: the raw input read as UTF-16, and a
// check that stops the run with a readable reason.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// Every two bytes are one UTF-16 code unit, little-endian; an odd last byte is
// dropped. Lone surrogates and every other unit come through as they are.
inline QString utf16FromBytes(const uint8_t *data, size_t size)
{
    QString text;
    text.reserve(qsizetype(size / 2));
    for (size_t at = 0; at + 1 < size; at += 2)
        text.append(QChar(char16_t(data[at] | (data[at + 1] << 8))));
    return text;
}

[[noreturn]] inline void fail(const char *what, const QString &input)
{
    std::fprintf(stderr, "property broken: %s\ninput (UTF-16 units):", what);
    for (QChar c : input)
        std::fprintf(stderr, " %04x", unsigned(c.unicode()));
    std::fprintf(stderr, "\n");
    std::abort();
}

inline void check(bool holds, const char *what, const QString &input)
{
    if (!holds)
        fail(what, input);
}

} // namespace fuzz
