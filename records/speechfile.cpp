#include "records/speechfile.h"

#include "records/filewrite.h"

#include <QStandardPaths>
#include <QStringEncoder>

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace records {

namespace {

constexpr QStringView Opener = u" = { ";
constexpr QStringView Closer = u"}\r\n";

// Looked up by name: the ICU-backed codec maps 0x80-0x9F as Windows does.
constexpr char CodePage[] = "windows-1252";

void appendRecordLine(QString &out, const QString &key, const QString &text)
{
    out.append(key).append(Opener).append(text).append(Closer);
}

// Windows-1252 and Latin-1 agree everywhere but at 0x80-0x9F, so text without
// those code points and without anything above 0xFF is copied byte for byte.
// False when the codec has to do it. Sets `marked` when the text holds `first`
// or `second`. Keys and texts are short: eight characters at a time, the last
// eight again where the length is no multiple of eight, so that no character
// is looked at one by one.
bool copyLatin1(QStringView text, char *&out, bool &marked, char16_t first, char16_t second)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    char *to = out;
    out = to + size;
#ifdef __SSE2__
    if (size >= 8) {
        const __m128i firstWanted = _mm_set1_epi16(short(first));
        const __m128i secondWanted = _mm_set1_epi16(short(second));
        const __m128i controlMask = _mm_set1_epi16(short(0xFFE0));
        const __m128i controls = _mm_set1_epi16(0x80);
        __m128i outside = _mm_setzero_si128();
        __m128i seen = _mm_setzero_si128();
        const auto copyEight = [&](qsizetype at) {
            const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + at));
            outside = _mm_or_si128(outside, _mm_srli_epi16(chars, 8));
            outside = _mm_or_si128(outside, _mm_cmpeq_epi16(_mm_and_si128(chars, controlMask), controls));
            seen = _mm_or_si128(seen, _mm_or_si128(_mm_cmpeq_epi16(chars, firstWanted),
                                                   _mm_cmpeq_epi16(chars, secondWanted)));
            _mm_storel_epi64(reinterpret_cast<__m128i *>(to + at), _mm_packus_epi16(chars, chars));
        };
        for (qsizetype i = 0; i + 8 <= size; i += 8)
            copyEight(i);
        if (size % 8 != 0)
            copyEight(size - 8);
        marked = marked || _mm_movemask_epi8(seen) != 0;
        return _mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    char16_t outside = 0;
    char16_t seen = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        outside |= char16_t(u >> 8) | char16_t((u & 0xE0) == 0x80);
        seen |= char16_t(u == first) | char16_t(u == second);
        to[i] = char(u);
    }
    marked = marked || seen != 0;
    return outside == 0;
}

// The opener and the closer as the file holds them.
constexpr char OpenerBytes[] = " = { ";
constexpr char CloserBytes[] = "}\r\n";
static_assert(sizeof(OpenerBytes) - 1 == Opener.size() && sizeof(CloserBytes) - 1 == Closer.size());

template<std::size_t N>
void copyBytes(const char (&bytes)[N], char *&out)
{
    std::memcpy(out, bytes, N - 1);
    out += N - 1;
}

// The encoder only says that something failed, not where: encode record by
// record until its error count first moves.
QString firstUnrepresentableKey(const SpeechDictionary &store)
{
    QStringEncoder encoder(CodePage);
    QString line;
    for (int position = 0; position < store.Count(); ++position) {
        line.clear();
        appendRecordLine(line, store.keyAt(position), store.itemAt(position));
        // Encoding is lazy: it runs when the result becomes bytes.
        const QByteArray bytes = encoder.encode(line);
        if (encoder.hasError())
            return store.keyAt(position);
    }
    return {};
}

// Whether the line of `text` that starts at `start` is empty, up to its line feed.
bool isEmptyLine(QStringView text, qsizetype start, qsizetype feed)
{
    return feed == start || (feed == start + 1 && text[start] == u'\r');
}

// The reader refuses a file that begins with the byte-order mark of UTF-8 or UTF-16.
bool beginsAsByteOrderMark(QStringView key)
{
    return key.startsWith(u"\u00ef\u00bb\u00bf") || key.startsWith(u"\u00ff\u00fe")
        || key.startsWith(u"\u00fe\u00ff");
}

} // namespace

QString MisreadReason(QStringView key, QStringView text)
{
    if (key.contains(u'\n'))
        return u"its key holds a line break"_qs;
    if (key.contains(Opener) || key.endsWith(Opener.chopped(1)))
        return u"its key holds \" = {\", which ends a key in the file"_qs;
    for (qsizetype feed = text.indexOf(u'\n'); feed >= 0; feed = text.indexOf(u'\n', feed + 1)) {
        const qsizetype end = feed > 0 && text[feed - 1] == u'\r' ? feed - 1 : feed;
        if (end == 0 || text[end - 1] != u'}')
            continue;
        // The next line that is not empty; the text's last line goes on with
        // the closing "}", which cannot complete an opener.
        qsizetype start = feed + 1;
        qsizetype next = text.indexOf(u'\n', start);
        while (next >= 0 && isEmptyLine(text, start, next)) {
            start = next + 1;
            next = text.indexOf(u'\n', start);
        }
        const qsizetype stop = next < 0 ? text.size() : next;
        if (text.sliced(start, stop - start).contains(Opener))
            return u"its text has a line ending in \"}\" and then a line holding \" = { \", which would read as a record of its own"_qs;
    }
    return {};
}

EncodeResult EncodeSpeechFile(const SpeechDictionary &store)
{
    qsizetype length = 0;
    for (int position = 0; position < store.Count(); ++position)
        length += store.keyAt(position).size() + store.itemAt(position).size();
    length += store.Count() * (Opener.size() + Closer.size());

    EncodeResult result;
    if (length > MaxSpeechFileBytes) {
        result.tooLarge = true;
        return result;
    }

    // The first record in store order that would read back otherwise.
    std::optional<int> misread;
    const auto checkRecord = [&](int position) {
        if (misread)
            return;
        QString why = MisreadReason(store.keyAt(position), store.itemAt(position));
        if (why.isNull() && position == 0 && beginsAsByteOrderMark(store.keyAt(0)))
            why = u"its key, the file's first characters, begins like a mark of a file in UTF-8 or UTF-16"_qs;
        if (!why.isNull()) {
            misread = position;
            result.ambiguity = why;
        }
    };

    // Most speech files need no codec at all, and most records no closer look.
    QByteArray copy(length, Qt::Uninitialized);
    char *out = copy.data();
    bool copied = true;
    for (int position = 0; copied && position < store.Count(); ++position) {
        const QString &key = store.keyAt(position);
        const QString &text = store.itemAt(position);
        // A record is misread only through a line feed or a "{" in its key or a
        // line feed in its text: only those records get the closer look. The
        // marks are gathered in the copy's own pass, many characters at a time.
        bool marked = position == 0;
        copied = copyLatin1(key, out, marked, u'\n', u'{');
        copyBytes(OpenerBytes, out);
        copied = copied && copyLatin1(text, out, marked, u'\n', u'\n');
        copyBytes(CloserBytes, out);
        if (copied && marked)
            checkRecord(position);
    }
    if (copied) {
        if (misread)
            result.ambiguousKey = store.keyAt(*misread);
        else
            result.bytes = copy;
        return result;
    }

    for (int position = 0; position < store.Count(); ++position)
        checkRecord(position);
    QString whole;
    whole.reserve(length);
    for (int position = 0; position < store.Count(); ++position)
        appendRecordLine(whole, store.keyAt(position), store.itemAt(position));

    QStringEncoder encoder(CodePage);
    Q_ASSERT(encoder.isValid());
    QByteArray bytes = encoder.encode(whole);
    if (encoder.hasError()) {
        EncodeResult refused;
        refused.unrepresentableKey = firstUnrepresentableKey(store);
        return refused;
    }
    if (misread)
        result.ambiguousKey = store.keyAt(*misread);
    else
        result.bytes = std::move(bytes);
    return result;
}

SaveResult WriteSpeechFile(const SpeechDictionary &store, const QString &path, const QString &copyFolder)
{
    const EncodeResult encoded = EncodeSpeechFile(store);
    if (encoded.unrepresentableKey)
        return {SaveResult::Status::Unrepresentable, *encoded.unrepresentableKey, {}, false, false, {}};
    if (encoded.ambiguousKey)
        return {SaveResult::Status::Ambiguous, *encoded.ambiguousKey, encoded.ambiguity, false, false, {}};
    if (encoded.tooLarge)
        return {SaveResult::Status::TooLarge, {}, {}, false, false, {}};

    const FileWriteResult written = ReplaceFile(
            path, encoded.bytes,
            copyFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : copyFolder);
    if (!written.ok())
        return {SaveResult::Status::WriteFailed, {}, written.reason, written.inPlace,
                written.outcome == FileWriteResult::Outcome::Damaged, written.copyPath};
    return {};
}

} // namespace records
