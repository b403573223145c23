#include "records/spreadsheet.h"

#include "records/filewrite.h"
#include "records/speechfile.h"
#include "records/textmeasure.h"
#include "records/windows1252.h"

#include <QFileInfo>

#include <algorithm>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

namespace records {

namespace {

constexpr char16_t Quote = u'"';

char16_t separatorOf(SheetFormat format)
{
    return format == SheetFormat::Tsv ? u'\t' : u',';
}

void appendField(QString &out, QStringView field, char16_t separator)
{
    const bool quote = field.contains(separator) || field.contains(Quote) || field.contains(u'\r')
        || field.contains(u'\n') || field.startsWith(u' ') || field.endsWith(u' ');
    if (!quote) {
        out += field;
        return;
    }
    out += Quote;
    for (const QChar c : field) {
        if (c == Quote)
            out += Quote;
        out += c;
    }
    out += Quote;
}

void appendRow(QString &out, std::initializer_list<QStringView> fields, char16_t separator)
{
    bool first = true;
    for (const QStringView field : fields) {
        if (!first)
            out += separator;
        first = false;
        appendField(out, field, separator);
    }
    out += u"\r\n";
}

// A cell that a spreadsheet program would run as a formula (or, after a tab
// or carriage return, take apart) is written behind an apostrophe, which
// those programs read as "this is text"; a text that begins with an
// apostrophe gets one more, so reading takes exactly one off either kind.
bool needsApostrophe(QStringView cell)
{
    if (cell.isEmpty())
        return false;
    switch (cell.front().unicode()) {
    case u'=':
    case u'+':
    case u'-':
    case u'@':
    case u'\t':
    case u'\r':
    case u'\'':
        return true;
    default:
        return false;
    }
}

QString inertCell(const QString &cell)
{
    return needsApostrophe(cell) ? u'\'' + cell : cell;
}

QString cellText(const QString &cell)
{
    return cell.startsWith(u'\'') && needsApostrophe(QStringView(cell).sliced(1)) ? cell.sliced(1) : cell;
}

int lineAt(const QByteArray &bytes, qsizetype offset)
{
    return 1 + int(std::count(bytes.cbegin(), bytes.cbegin() + offset, '\n'));
}

// Where the bytes stop being UTF-8, and whether they hold any character that
// UTF-8 needs more than one byte for.
struct Utf8Scan
{
    qsizetype firstInvalid = -1;
    bool multiByte = false;
};

Utf8Scan scanUtf8(const QByteArray &bytes)
{
    Utf8Scan scan;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    const qsizetype size = bytes.size();
    const auto continuation = [&](qsizetype at, uchar low = 0x80, uchar high = 0xBF) {
        return at < size && p[at] >= low && p[at] <= high;
    };
    for (qsizetype i = 0; i < size;) {
        const uchar lead = p[i];
        qsizetype length = 0;
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = continuation(i + 1) ? 2 : 0;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
            const uchar high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
            length = continuation(i + 1, low, high) && continuation(i + 2) ? 3 : 0;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            const uchar low = lead == 0xF0 ? 0x90 : 0x80;
            const uchar high = lead == 0xF4 ? 0x8F : 0xBF; // nothing past U+10FFFF
            length = continuation(i + 1, low, high) && continuation(i + 2) && continuation(i + 3) ? 4 : 0;
        }
        if (length == 0) {
            if (scan.firstInvalid < 0)
                scan.firstInvalid = i;
            ++i;
            continue;
        }
        scan.multiByte = scan.multiByte || length > 1;
        i += length;
    }
    return scan;
}

// UTF-8 (with or without a byte order mark) or, for a file without a single
// UTF-8 character beyond ASCII, Windows-1252, as spreadsheet programs save
// "CSV" by default. A file that mixes the two is refused rather than read one
// way throughout: either reading would garble part of it.
struct DecodedSheet
{
    QString text;
    int line = 0; // where the file stops being readable, 0 when it is
    QString problem;
};

constexpr char Utf8Mark[] = "\xEF\xBB\xBF";

DecodedSheet decodeSheet(const QByteArray &bytes)
{
    DecodedSheet decoded;
    const Utf8Scan scan = scanUtf8(bytes);
    if (scan.firstInvalid < 0) {
        decoded.text = QString::fromUtf8(bytes);
        if (decoded.text.startsWith(u'\uFEFF'))
            decoded.text.remove(0, 1);
        return decoded;
    }
    const uchar invalid = uchar(bytes[scan.firstInvalid]);
    if (scan.multiByte || bytes.startsWith(Utf8Mark)) {
        decoded.line = lineAt(bytes, scan.firstInvalid);
        decoded.problem = u"the byte 0x%1 is not UTF-8, though the rest of the file is written in UTF-8"_qs.arg(
                QString::number(invalid, 16).toUpper());
        return decoded;
    }
    decoded.text = QString(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar byte = uchar(bytes[i]);
        // The five bytes that Windows-1252 leaves undefined say it is not that either.
        if (byte >= 0x80 && byte < 0xA0 && FromWindows1252(byte) == byte) {
            decoded.text.clear();
            decoded.line = lineAt(bytes, i);
            decoded.problem = u"the byte 0x%1 is neither UTF-8 nor a Windows-1252 character"_qs.arg(
                    QString::number(byte, 16).toUpper());
            return decoded;
        }
        decoded.text[i] = QChar(FromWindows1252(byte));
    }
    return decoded;
}

SheetReadResult notASheet(int line, const QString &problem)
{
    SheetReadResult result;
    result.status = SheetReadResult::Status::NotASheet;
    result.line = line;
    result.problem = problem;
    return result;
}

} // namespace

SheetFormat SheetFormatForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix == u"tsv" || suffix == u"tab" ? SheetFormat::Tsv : SheetFormat::Csv;
}

QByteArray EncodeSheet(const SpeechDictionary &store, SheetFormat format)
{
    const char16_t separator = separatorOf(format);
    QString out;
    out += u'\uFEFF';
    appendRow(out, {u"key", u"text", u"characters", u"notes"}, separator);
    for (int position = 0; position < store.Count(); ++position) {
        const QString &text = store.itemAt(position);
        const QString characters = QString::number(MeasureText(text).characters);
        appendRow(out, {inertCell(store.keyAt(position)), inertCell(text), characters, QStringView()}, separator);
    }
    return out.toUtf8();
}

SheetWriteResult WriteSheet(const SpeechDictionary &store, const QString &path, SheetFormat format)
{
    if (const std::optional<QString> failure = WriteWholeFile(path, EncodeSheet(store, format)))
        return {false, *failure};
    return {};
}

SheetReadResult ParseSheet(const QByteArray &bytes, SheetFormat format)
{
    const DecodedSheet decoded = decodeSheet(bytes);
    if (decoded.line > 0)
        return notASheet(decoded.line, decoded.problem);
    const QString &whole = decoded.text;
    const char16_t separator = separatorOf(format);
    const qsizetype size = whole.size();

    // RFC 4180 rows: a quoted field runs to its closing quote, line breaks included.
    std::vector<std::pair<int, QStringList>> rows;
    int line = 1;
    qsizetype i = 0;
    while (i < size) {
        const int rowLine = line;
        QStringList fields;
        for (;;) {
            QString field;
            if (i < size && whole[i] == Quote) {
                const int fieldLine = line;
                ++i;
                for (;;) {
                    if (i >= size)
                        return notASheet(fieldLine, u"a quoted field has no closing quote"_qs);
                    const QChar c = whole[i++];
                    if (c == Quote) {
                        if (i < size && whole[i] == Quote) {
                            field += Quote;
                            ++i;
                            continue;
                        }
                        break;
                    }
                    if (c == u'\n')
                        ++line;
                    field += c;
                }
                if (i < size && whole[i] != separator && whole[i] != u'\r' && whole[i] != u'\n')
                    return notASheet(line, u"a quoted field is followed by more than a separator"_qs);
            } else {
                const qsizetype start = i;
                while (i < size && whole[i] != separator && whole[i] != u'\r' && whole[i] != u'\n')
                    ++i;
                field = whole.sliced(start, i - start);
            }
            fields << field;
            if (i < size && whole[i] == separator) {
                ++i;
                continue;
            }
            // End of the row: CR LF, LF, CR or the end of the file.
            if (i < size && whole[i] == u'\r')
                ++i;
            if (i < size && whole[i] == u'\n')
                ++i;
            ++line;
            break;
        }
        // A row with one empty field is an empty line: spreadsheets leave them at the end.
        if (!(fields.size() == 1 && fields.first().isEmpty()))
            rows.emplace_back(rowLine, fields);
    }

    if (rows.empty())
        return notASheet(1, u"it has no header row"_qs);
    const QStringList &header = rows.front().second;
    qsizetype keyColumn = -1;
    qsizetype textColumn = -1;
    qsizetype notesColumn = -1;
    for (qsizetype column = 0; column < header.size(); ++column) {
        const QString name = header[column].trimmed().toLower();
        if (name == u"key" && keyColumn < 0)
            keyColumn = column;
        else if (name == u"text" && textColumn < 0)
            textColumn = column;
        else if (name == u"notes" && notesColumn < 0)
            notesColumn = column;
    }
    if (keyColumn < 0 || textColumn < 0)
        return notASheet(rows.front().first, u"its first row does not name a \"key\" and a \"text\" column"_qs);

    SheetReadResult result;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const auto &[rowLine, fields] = rows[row];
        if (fields.size() <= std::max(keyColumn, textColumn))
            return notASheet(rowLine, u"the row has no \"text\" field"_qs);
        const QString note = notesColumn >= 0 && notesColumn < fields.size() ? fields[notesColumn] : QString();
        result.rows.push_back({rowLine, cellText(fields[keyColumn]), cellText(fields[textColumn]), note});
    }
    return result;
}

SheetReadResult ReadSheet(const QString &path, SheetFormat format)
{
    SheetReadResult failed;
    failed.status = SheetReadResult::Status::ReadFailed;
    // Looked at before opening: a pipe would wait for a writer, a device may never end.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        failed.problem = info.isDir() ? u"it is a folder, not a file"_qs
                                      : u"it is a device, a pipe or a socket, not a file"_qs;
        return failed;
    }
    // UTF-8 takes up to three bytes for a character of a speech file, and quotes may double.
    constexpr qint64 MaxSheetBytes = 6 * MaxSpeechFileBytes;
    const QString tooLarge = u"it is larger than %1 MiB, more than the records of a speech file"_qs.arg(
            MaxSheetBytes / (1024 * 1024));
    QFile file(path);
    if (info.size() > MaxSheetBytes) {
        failed.problem = tooLarge;
        return failed;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        failed.problem = file.errorString();
        return failed;
    }
    const QByteArray bytes = file.read(MaxSheetBytes + 1);
    if (bytes.size() > MaxSheetBytes) {
        failed.problem = tooLarge;
        return failed;
    }
    return ParseSheet(bytes, format);
}

bool StorableInSpeechFile(QStringView text)
{
    return AllInWindows1252(text);
}

ImportPlan PlanImport(const SpeechDictionary &store, const std::vector<SheetRow> &rows)
{
    ImportPlan plan;
    // A key given twice has no one text to take: none of its rows is used.
    QHash<QString, int> rowsOfKey;
    for (const SheetRow &row : rows)
        ++rowsOfKey[row.key];
    QSet<QString> listed;
    for (const SheetRow &row : rows) {
        if (!row.note.isEmpty())
            plan.notedKeys << row.key;
        if (rowsOfKey.value(row.key) > 1) {
            if (!listed.contains(row.key)) {
                listed.insert(row.key);
                plan.repeatedKeys << row.key;
            }
            continue;
        }
        const int position = store.indexOf(row.key);
        if (position < 0) {
            plan.unknownKeys << row.key;
            continue;
        }
        if (store.itemAt(position) == row.text) {
            ++plan.unchanged;
            continue;
        }
        if (!StorableInSpeechFile(row.text)) {
            plan.unstorableKeys << row.key;
            continue;
        }
        plan.changes.push_back({row.key, row.text});
    }
    return plan;
}

ImportResult ApplyImport(const SpeechDictionary &store, const ImportPlan &plan)
{
    ImportResult result;
    result.records.reserve(std::size_t(store.Count()));
    for (int position = 0; position < store.Count(); ++position)
        result.records.emplace_back(store.keyAt(position), store.itemAt(position));
    for (const ImportPlan::Change &change : plan.changes) {
        const int position = store.indexOf(change.key);
        if (position < 0) {
            result.missingKeys << change.key;
            continue;
        }
        QString &text = result.records[std::size_t(position)].second;
        if (text != change.text) {
            text = change.text;
            ++result.changed;
        }
    }
    return result;
}

} // namespace records
