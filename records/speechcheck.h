#pragma once

#include "records/rowsums.h"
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

// The check of a store kept current while it changes: built once, then told
// of each change by row, as the store's owner signals it; only the changed
// records are checked again. The problems are those of CheckStore, in its
// order, numbered from 0: a record's problems follow those of the records
// before it. A view can show problem `index` by asking which record holds it,
// without building the whole list.
//
// Rows are positions in the store; first..last is inclusive, as in Qt's row
// signals. reset, textChanged and inserted read the store as it is after the
// change. removed reads no record, so it may come before the rows leave the
// store or after.
class LiveStoreCheck final
{
public:
    LiveStoreCheck() = default;
    Q_DISABLE_COPY_MOVE(LiveStoreCheck)

    // Checks every record again: the first build, all records replaced, new limits.
    void reset(const SpeechDictionary &store, const BoxLimits &limits = {},
               const SpellChecker *spelling = nullptr);
    void textChanged(const SpeechDictionary &store, int row);
    void inserted(const SpeechDictionary &store, int first, int last);
    void removed(int first, int last);

    int records() const { return int(m_problems.size()); }
    int problemCount() const { return m_problemSums.sumBefore(records()); }
    // The problems of the record at `row`, in TextProblems' order.
    const QStringList &problemsOf(int row) const { return m_problems[row]; }
    // Where the record at `row` would start in a saved file, 1-based.
    int lineOf(int row) const { return m_lineSums.sumBefore(row) + 1; }
    // The index of the first problem of the record at `row` (or of the next
    // record's first, when it has none).
    int firstProblemOf(int row) const { return m_problemSums.sumBefore(row); }
    // The row of the record that holds problem `index`.
    int rowOfProblem(int index) const { return m_problemSums.rowAt(index); }
    CheckProblem problem(const SpeechDictionary &store, int index) const;
    // Equal to CheckStore over the store.
    std::vector<CheckProblem> problems(const SpeechDictionary &store) const;
    const BoxLimits &limits() const { return m_limits; }

private:
    void sum(int from);

    BoxLimits m_limits;
    const SpellChecker *m_spelling = nullptr;
    // Per row: the problems, how many, and the lines the record takes in a
    // saved file. A QList moves its lists with one memmove when rows go.
    QList<QStringList> m_problems;
    std::vector<int> m_problemCounts;
    std::vector<int> m_lines;
    RowSums m_problemSums;
    RowSums m_lineSums;
};

} // namespace records
