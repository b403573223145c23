#pragma once

#include "records/speechdictionary.h"
#include "records/textmeasure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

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
    QString reason; // why the file could not be read, in the words of the editor's Open
    int records = 0;
    int problems = 0;
};

using ProblemFound = std::function<void(const CheckProblem &)>;

// Reads records with the editor's Open, but goes on past every fault. Each
// problem goes to `found` as it is found, in file order, so that a file of a
// great many takes no memory for them.
FileCheck CheckSpeechBytes(const QByteArray &bytes, const QString &file, const BoxLimits &limits,
                           const ProblemFound &found, const SpellChecker *spelling = nullptr);
FileCheck CheckSpeechFile(const QString &path, const BoxLimits &limits, const ProblemFound &found,
                          const SpellChecker *spelling = nullptr);

// The store's records as a saved speech file would hold them; `line` is where
// each record would start in that file.
std::vector<CheckProblem> CheckStore(const SpeechDictionary &store, const BoxLimits &limits,
                                     const SpellChecker *spelling = nullptr);

} // namespace records
