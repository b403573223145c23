#include "speechreader.h"

#include "speechdictionary.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

namespace records {

namespace {

constexpr QStringView Opener = u" = { ";

struct Line
{
    QStringView text;   // without its line end
    QStringView ending; // "\r\n", "\n" or nothing at the end of the file
};

std::vector<Line> splitLines(QStringView whole)
{
    std::vector<Line> lines;
    qsizetype start = 0;
    while (start < whole.size()) {
        const qsizetype feed = whole.indexOf(u'\n', start);
        if (feed < 0) {
            lines.push_back({whole.mid(start), {}});
            break;
        }
        const bool crlf = feed > start && whole[feed - 1] == u'\r';
        const qsizetype end = crlf ? feed - 1 : feed;
        lines.push_back({whole.mid(start, end - start), whole.mid(end, feed + 1 - end)});
        start = feed + 1;
    }
    return lines;
}

bool beginsRecord(const Line &line)
{
    return line.text.contains(Opener);
}

ReadResult notASpeechFile(int line, const QString &problem)
{
    ReadResult result;
    result.status = ReadResult::Status::NotASpeechFile;
    result.line = line;
    result.problem = problem;
    return result;
}

} // namespace

ReadResult ParseSpeechFile(const QByteArray &bytes)
{
    QStringDecoder decoder("windows-1252");
    const QString whole = decoder.decode(bytes);
    const std::vector<Line> lines = splitLines(whole);
    const auto count = qsizetype(lines.size());

    // The next line from `from` on that is not empty, or `count`.
    const auto nextFilled = [&](qsizetype from) {
        while (from < count && lines[std::size_t(from)].text.isEmpty())
            ++from;
        return from;
    };

    ReadResult result;
    QSet<QString> keys;
    qsizetype at = nextFilled(0);
    while (at < count) {
        const Line &first = lines[std::size_t(at)];
        const int firstNumber = int(at + 1);
        if (!beginsRecord(first))
            return notASpeechFile(firstNumber, u"it begins no record"_qs);

        const qsizetype opener = first.text.indexOf(Opener);
        const QString key = first.text.first(opener).toString();
        if (keys.contains(key))
            return notASpeechFile(firstNumber, u"the key %1 appears twice"_qs.arg(key));
        if (result.records.size() == std::size_t(SpeechDictionary::MaxRecords))
            return notASpeechFile(firstNumber, u"it holds more than %1 records"_qs.arg(SpeechDictionary::MaxRecords));

        // Gather the text up to the line that closes the record.
        QString text = first.text.sliced(opener + Opener.size()).toString();
        qsizetype last = at;
        for (;;) {
            const Line &current = lines[std::size_t(last)];
            // Only a closing line looks past the empty lines after it, so a
            // run of them is walked once, not once for every line in it.
            const bool closes = current.text.endsWith(u'}');
            const qsizetype following = closes ? nextFilled(last + 1) : last + 1;
            if (closes && (following == count || beginsRecord(lines[std::size_t(following)]))) {
                text.chop(1);
                at = following;
                break;
            }
            if (last + 1 == count)
                return notASpeechFile(int(last + 1), u"the record %1 does not end with \"}\""_qs.arg(key));
            text += current.ending;
            ++last;
            text += lines[std::size_t(last)].text;
        }
        keys.insert(key);
        result.records.emplace_back(key, std::move(text));
    }
    return result;
}

ReadResult ReadSpeechFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        result.status = ReadResult::Status::ReadFailed;
        result.problem = file.errorString();
        return result;
    }
    return ParseSpeechFile(file.readAll());
}

} // namespace records
