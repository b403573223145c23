#pragma once

#include "records/speechdictionary.h"
#include "records/textmeasure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class QTextStream;

namespace records {

class SpellChecker;

// What a careful author looks for before a campaign ships: texts still
// "EMPTY" or empty, broken line-break markers, typed line breaks, stray
// blanks, texts too big for the speech box, misspelt words (when a checker is
// given), repeated keys and lines that are no record. Warnings only:
// nothing here refuses a file or changes a record.
struct CheckProblem
{
    QString file;
    int line = 0; // the line where the record starts, 1-based
    QString key;  // empty for a line that reads as no record
    QString problem;

    friend bool operator==(const CheckProblem &, const CheckProblem &) = default;
};

// The problems of one text, in a fixed order.
QStringList TextProblems(QStringView text, const BoxLimits &limits, const SpellChecker *spelling = nullptr);

struct FileCheck
{
    bool readable = true;
    QString reason; // why the file could not be read
    int records = 0;
    std::vector<CheckProblem> problems;
};

// Reads records as the editor's Open does, but goes on past every fault.
FileCheck CheckSpeechBytes(const QByteArray &bytes, const QString &file, const BoxLimits &limits,
                           const SpellChecker *spelling = nullptr);
FileCheck CheckSpeechFile(const QString &path, const BoxLimits &limits, const SpellChecker *spelling = nullptr);

// The store's records as a saved speech file would hold them; `line` is where
// each record would start in that file.
std::vector<CheckProblem> CheckStore(const SpeechDictionary &store, const BoxLimits &limits,
                                     const SpellChecker *spelling = nullptr);

enum CheckExit { CheckClean = 0, CheckFoundProblems = 1, CheckUnreadable = 2 };

// Checks every file, writes one line per problem ("file:line: key: problem")
// and a summary. CheckUnreadable when a file could not be read, else
// CheckFoundProblems when any problem was found, else CheckClean.
int RunSpeechCheck(const QStringList &paths, const BoxLimits &limits, QTextStream &out,
                   const SpellChecker *spelling = nullptr);

} // namespace records
