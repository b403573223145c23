#include "speechfile.h"

#include <QSaveFile>
#include <QStringEncoder>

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
// False when the codec has to do it.
bool copyLatin1(QStringView text, char *&out)
{
    const char16_t *in = text.utf16();
    const qsizetype size = text.size();
    char *to = out;
    char16_t outside = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = in[i];
        outside |= char16_t(u >> 8) | char16_t((u & 0xE0) == 0x80);
        to[i] = char(u);
    }
    out = to + size;
    return outside == 0;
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

// A write that stops part-way (a full disk, a file size limit) reports the
// bytes it managed and no error; the next write fails and says why.
bool writeAll(QSaveFile &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Whether the line of `text` that starts at `start` is empty, up to its line feed.
bool isEmptyLine(QStringView text, qsizetype start, qsizetype feed)
{
    return feed == start || (feed == start + 1 && text[start] == u'\r');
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
    std::optional<int> misread;
    QString ambiguity;
    for (int position = 0; position < store.Count(); ++position) {
        length += store.keyAt(position).size() + store.itemAt(position).size();
        if (!misread) {
            ambiguity = MisreadReason(store.keyAt(position), store.itemAt(position));
            if (!ambiguity.isNull())
                misread = position;
        }
    }
    length += store.Count() * (Opener.size() + Closer.size());

    // A store that is refused whatever it holds is not encoded at all.
    EncodeResult refused;
    if (length > MaxSpeechFileBytes) {
        refused.tooLarge = true;
        return refused;
    }
    if (misread) {
        refused.ambiguousKey = store.keyAt(*misread);
        refused.ambiguity = ambiguity;
    }

    // Most speech files need no codec at all.
    QByteArray copy(length, Qt::Uninitialized);
    char *out = copy.data();
    bool copied = true;
    for (int position = 0; copied && position < store.Count(); ++position) {
        copied = copyLatin1(store.keyAt(position), out) && copyLatin1(Opener, out)
                && copyLatin1(store.itemAt(position), out) && copyLatin1(Closer, out);
    }
    if (copied) {
        if (misread)
            return refused;
        EncodeResult result;
        result.bytes = copy;
        return result;
    }

    QString whole;
    whole.reserve(length);
    for (int position = 0; position < store.Count(); ++position)
        appendRecordLine(whole, store.keyAt(position), store.itemAt(position));

    QStringEncoder encoder(CodePage);
    Q_ASSERT(encoder.isValid());
    EncodeResult result;
    result.bytes = encoder.encode(whole);
    if (encoder.hasError()) {
        result.bytes.clear();
        result.unrepresentableKey = firstUnrepresentableKey(store);
    } else if (misread) {
        return refused;
    }
    return result;
}

SaveResult WriteSpeechFile(const SpeechDictionary &store, const QString &path)
{
    const EncodeResult encoded = EncodeSpeechFile(store);
    if (encoded.unrepresentableKey)
        return {SaveResult::Status::Unrepresentable, *encoded.unrepresentableKey, {}};
    if (encoded.ambiguousKey)
        return {SaveResult::Status::Ambiguous, *encoded.ambiguousKey, encoded.ambiguity};
    if (encoded.tooLarge)
        return {SaveResult::Status::TooLarge, {}, {}};

    // Unbuffered, so that every failing write reaches the loop in writeAll.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
            && writeAll(file, encoded.bytes) && file.commit();
    if (!written)
        return {SaveResult::Status::WriteFailed, {}, file.errorString()};
    return {};
}

} // namespace records
