#pragma once

#include "records/speechdictionary.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace records {

// The records as a spreadsheet: a header row "key", "text", "characters",
// "notes" and one row per record in store order, "characters" being the
// shown characters of the text and "notes" empty for the author's use.
//
// CSV is RFC 4180: UTF-8 with a byte order mark, comma separated, rows ended
// by CR LF, a field holding a comma, a double quote, a CR or an LF (or
// beginning or ending with a blank) between double quotes, with its quotes
// doubled. TSV is written the same way with a tab in place of the comma, so a
// text holding tabs, quotes or line breaks comes back exactly as it was; the
// common spreadsheet programs read such quoted fields in both.
//
// A key or text that begins with "=", "+", "-", "@", a tab or a carriage
// return, which spreadsheet programs would run as a formula, is written
// behind an apostrophe, as is one that begins with an apostrophe; reading
// takes exactly that one apostrophe off again.
enum class SheetFormat { Csv, Tsv };

// TSV for a ".tsv" or ".tab" name, CSV for everything else.
SheetFormat SheetFormatForPath(const QString &path);

QByteArray EncodeSheet(const SpeechDictionary &store, SheetFormat format);

struct SheetWriteResult
{
    bool ok = true;
    QString reason; // the system's words when the file could not be written
};

// Written atomically, like the speech file.
SheetWriteResult WriteSheet(const SpeechDictionary &store, const QString &path, SheetFormat format);

struct SheetRow
{
    int line = 0; // where the row starts in the file, 1-based
    QString key;
    QString text;
    QString note; // the "notes" column: for the author, never imported
};

struct SheetReadResult
{
    enum class Status { Read, NotASheet, ReadFailed };
    Status status = Status::Read;
    std::vector<SheetRow> rows; // the rows after the header, in file order
    int line = 0;               // for NotASheet
    QString problem;            // what is wrong, or the system's reason

    bool ok() const { return status == Status::Read; }
};

// Takes UTF-8 with or without a byte order mark, or Windows-1252 (as
// spreadsheet programs save "CSV" by default) when the file holds no UTF-8
// character beyond ASCII. A file in neither, or UTF-8 with a byte that is
// not, is NotASheet at the line of the first such byte.
// The header row names the columns; "key" and "text" are needed, in any order.
SheetReadResult ParseSheet(const QByteArray &bytes, SheetFormat format);
SheetReadResult ReadSheet(const QString &path, SheetFormat format);

// What an import would do to the store. Rows are matched by key; a row whose
// text equals the record's changes nothing.
struct ImportPlan
{
    struct Change
    {
        QString key;
        QString text;
    };
    std::vector<Change> changes; // in file order
    int unchanged = 0;
    QStringList unknownKeys;    // no record has the key: refused
    QStringList unstorableKeys; // the text holds characters Windows-1252 cannot store: refused
    QStringList repeatedKeys;   // the key is in more than one row: all its rows refused
    QStringList notedKeys;      // rows with a note, which is not imported

    bool changesAnything() const { return !changes.empty(); }
};

ImportPlan PlanImport(const SpeechDictionary &store, const std::vector<SheetRow> &rows);

// The store's records after an import: every record in its place, the
// plan's changes applied.
struct ImportResult
{
    std::vector<std::pair<QString, QString>> records;
    int changed = 0;
    QStringList missingKeys; // a change whose record is no longer in the store: not applied
};

ImportResult ApplyImport(const SpeechDictionary &store, const ImportPlan &plan);

// True when Windows-1252, the speech file's code page, can store every character.
bool StorableInSpeechFile(QStringView text);

} // namespace records
