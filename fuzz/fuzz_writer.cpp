// The speech file writer, over stores built from any UTF-16 keys and texts.
//
// The input is read as UTF-16 units split into fields at U+FFFF (a doubled
// U+FFFF stands for one U+FFFF inside a field); the fields are key, text, key,
// text, ... A key seen before gets the new text in place, as SetItem does.
//
// What must hold: the store keeps the records in the order their keys first
// came, and EncodeSpeechFile either
// - names the first record (in store order) that holds a character
//   Windows-1252 cannot store, and gives no bytes, or
// - names a record that would read back as something else, gives no bytes,
//   and the lines as they would have been written really do read back
//   otherwise, or
// - gives exactly each record's line, key + " = { " + text + "}\r\n", encoded
//   on its own by the table below, one after another in store order, and
//   those bytes read back as the store's records.

#include "fuzzinput.h"
#include "records/speechdictionary.h"
#include "records/speechfile.h"
#include "records/speechreader.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr char16_t FieldEnd = 0xFFFF;

// Unicode for the bytes 0x80 to 0x9F. The five bytes that Windows-1252 leaves
// undefined stand for the C1 controls of the same number, as Windows converts them.
constexpr char16_t HighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

std::optional<char> cp1252Byte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return char(unit);
    for (int at = 0; at < 32; ++at) {
        if (HighHalf[at] == unit)
            return char(0x80 + at);
    }
    return std::nullopt; // surrogates too: nothing outside the BMP is in the table
}

std::optional<QByteArray> encodeLine(const QString &key, const QString &text)
{
    const QString line = key + u" = { "_qs + text + u"}\r\n"_qs;
    QByteArray bytes;
    bytes.reserve(line.size());
    for (QChar c : line) {
        const std::optional<char> byte = cp1252Byte(c.unicode());
        if (!byte)
            return std::nullopt;
        bytes.append(*byte);
    }
    return bytes;
}

QStringList splitFields(const QString &input)
{
    QStringList fields{QString()};
    for (qsizetype at = 0; at < input.size(); ++at) {
        if (input.at(at) != QChar(FieldEnd)) {
            fields.last().append(input.at(at));
        } else if (at + 1 < input.size() && input.at(at + 1) == QChar(FieldEnd)) {
            fields.last().append(QChar(FieldEnd));
            ++at;
        } else {
            fields.append(QString());
        }
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using fuzz::check;
    const QString input = fuzz::utf16FromBytes(data, size);
    const QStringList fields = splitFields(input);

    records::SpeechDictionary store;
    QList<std::pair<QString, QString>> model;
    for (qsizetype at = 0; at < fields.size(); at += 2) {
        const QString &key = fields[at];
        const QString text = at + 1 < fields.size() ? fields[at + 1] : QString();
        store.SetItem(key, text);
        auto found = std::find_if(model.begin(), model.end(),
                                  [&](const auto &record) { return record.first == key; });
        if (found == model.end())
            model.append({key, text});
        else
            found->second = text;
    }

    check(store.Count() == model.size(), "the store holds one record per key", input);
    for (int position = 0; position < store.Count(); ++position) {
        check(store.keyAt(position) == model[position].first, "keys keep their order", input);
        check(store.itemAt(position) == model[position].second, "texts replaced in place", input);
    }

    std::optional<QString> firstRefused;
    QByteArray expected;
    for (const auto &[key, text] : std::as_const(model)) {
        const std::optional<QByteArray> line = encodeLine(key, text);
        if (!line) {
            firstRefused = key;
            break;
        }
        expected.append(*line);
    }

    const records::EncodeResult result = records::EncodeSpeechFile(store);
    if (firstRefused) {
        check(result.unrepresentableKey.has_value(), "an unstorable character is noticed", input);
        check(*result.unrepresentableKey == *firstRefused, "the first refused record is named", input);
        check(result.bytes.isEmpty(), "a refused store gives no bytes", input);
        return 0;
    }
    check(!result.unrepresentableKey.has_value(), "a storable store is not refused", input);
    const records::ReadResult asLaidOut = records::ParseSpeechFile(expected);
    const bool readsBack = asLaidOut.ok()
            && std::equal(asLaidOut.records.begin(), asLaidOut.records.end(), model.begin(), model.end());
    if (result.ambiguousKey) {
        check(result.bytes.isEmpty(), "a refused store gives no bytes", input);
        check(!result.ambiguity.isEmpty(), "a refusal says why", input);
        check(store.contains(*result.ambiguousKey), "the refused record is named", input);
        check(!readsBack, "only a store that would read back otherwise is refused", input);
    } else {
        check(result.bytes == expected, "the bytes are the record lines in order", input);
        check(readsBack, "what is written reads back as it was", input);
    }
    return 0;
}
