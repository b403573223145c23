/*
 * Exports the records to a CSV or TSV sheet, reads such a sheet back, and compares its rows with
 * the store. EncodeSheet writes a byte-order mark, a header row and one row per record, quoting
 * fields where needed. ParseSheet decodes the bytes as UTF-8 or, failing that, as Windows-1252,
 * splits them into rows and fields, finds the "key" and "text" columns by header name, and returns
 * the rows with the lines they begin on. PlanImport sorts each row into a change, unchanged,
 * unknown, repeated or unstorable, without touching the store.
 */
#include "records/spreadsheet.h"

#include "records/filewrite.h"
#include "records/speechfile.h"
#include "records/textmeasure.h"
#include "records/windows1252.h"

#include <QFileInfo>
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
    // A field is quoted when it holds the separator, a quote, a line break, or a blank at either
    // end that a reader might trim; for example `say "hi"` becomes `"say ""hi"""`.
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
    // Rows end with CR LF; ParseSheet takes that ending as well as LF alone or CR alone.
    out += u"\r\n";
}

QString decodeSheet(const QByteArray &bytes)
{
    // A stateless decoder flags any invalid byte. The whole sheet is then read again as
    // Windows-1252, one character per byte, so a sheet saved in the speech file's code page still
    // reads.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        text = QString(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            text[i] = QChar(FromWindows1252(uchar(bytes[i])));
    }
    // The mark is dropped after either decoding, so the first header name compares as written.
    if (text.startsWith(u'\uFEFF'))
        text.remove(0, 1);
    return text;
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
    // The byte-order mark written here is dropped again by decodeSheet. The notes column is always
    // left empty.
    out += u'\uFEFF';
    appendRow(out, {u"key", u"text", u"characters", u"notes"}, separator);
    for (int position = 0; position < store.Count(); ++position) {
        const QString &text = store.itemAt(position);
        const QString characters = QString::number(MeasureText(text).characters);
        appendRow(out, {store.keyAt(position), text, characters, QStringView()}, separator);
    }
    return out.toUtf8();
}

SheetWriteResult WriteSheet(const SpeechDictionary &store, const QString &path, SheetFormat format)
{
    // WriteWholeFile gives back a failure message, or nothing on success.
    if (const std::optional<QString> failure = WriteWholeFile(path, EncodeSheet(store, format)))
        return {false, *failure};
    return {};
}

SheetReadResult ParseSheet(const QByteArray &bytes, SheetFormat format)
{
    const QString whole = decodeSheet(bytes);
    const char16_t separator = separatorOf(format);
    const qsizetype size = whole.size();

    // RFC 4180 rows: a quoted field runs to its closing quote, line breaks included.
    std::vector<std::pair<int, QStringList>> rows;
    // Counts the file's own 1-based lines, including line breaks inside quoted fields, so each
    // error points at the line a reader sees.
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
                        // Inside a quoted field, a doubled quote stands for one quote.
                        if (i < size && whole[i] == Quote) {
                            field += Quote;
                            ++i;
                            continue;
                        }
                        break;
                    }
                    // Only LF counts as a new line; a CR inside a quoted field is kept but not
                    // counted.
                    if (c == u'\n')
                        ++line;
                    field += c;
                }
                // After the closing quote only a separator, a line end or the end of the file may
                // follow, so `"a"b` is refused.
                if (i < size && whole[i] != separator && whole[i] != u'\r' && whole[i] != u'\n')
                    return notASheet(line, u"a quoted field is followed by more than a separator"_qs);
            } else {
                // An unquoted field runs to the next separator or line end, and any quotes inside
                // it are kept as they are.
                const qsizetype start = i;
                while (i < size && whole[i] != separator && whole[i] != u'\r' && whole[i] != u'\n')
                    ++i;
                field = whole.sliced(start, i - start);
            }
            fields << field;
            // A separator at the very end of the file still yields a trailing empty field on the
            // next pass of the loop.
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
    // Header names are compared trimmed and in lower case. The first "key" and the first "text"
    // column win, and other columns such as "characters" and "notes" are ignored.
    for (qsizetype column = 0; column < header.size(); ++column) {
        const QString name = header[column].trimmed().toLower();
        if (name == u"key" && keyColumn < 0)
            keyColumn = column;
        else if (name == u"text" && textColumn < 0)
            textColumn = column;
    }
    if (keyColumn < 0 || textColumn < 0)
        return notASheet(rows.front().first, u"its first row does not name a \"key\" and a \"text\" column"_qs);

    SheetReadResult result;
    for (std::size_t row = 1; row < rows.size(); ++row) {
        const auto &[rowLine, fields] = rows[row];
        // A row too short to reach both columns refuses the whole sheet, naming its line.
        if (fields.size() <= std::max(keyColumn, textColumn))
            return notASheet(rowLine, u"the row has no \"text\" field"_qs);
        result.rows.push_back({rowLine, fields[keyColumn], fields[textColumn]});
    }
    return result;
}

SheetReadResult ReadSheet(const QString &path, SheetFormat format)
{
    SheetReadResult failed;
    failed.status = SheetReadResult::Status::ReadFailed;
    // Looked at before opening: a pipe would wait for a writer, a device may never end.
    const QFileInfo info(path);
    // A path that does not exist passes this check and fails at open with the system's reason.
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
    // Reading one byte past the limit catches a file that grew after its size was taken, without
    // reading all of it.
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
    QSet<QString> seen;
    for (const SheetRow &row : rows) {
        // Only the first row for a key is weighed; each later row with that key lands in
        // repeatedKeys, so a key may appear there more than once.
        if (seen.contains(row.key)) {
            plan.repeatedKeys << row.key;
            continue;
        }
        seen.insert(row.key);
        const int position = store.indexOf(row.key);
        if (position < 0) {
            plan.unknownKeys << row.key;
            continue;
        }
        // An equal text counts as unchanged before storability is checked, so only changed texts
        // can be refused as unstorable.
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

} // namespace records
