#pragma once

#include "records/textmeasure.h"

#include <QStringList>

class QTextStream;

namespace records {
class SpellChecker;
}

// --check: the problems of saved speech files, without a display.
enum CheckExit { CheckClean = 0, CheckFoundProblems = 1, CheckUnreadable = 2 };

// Checks every file, writes one line per problem ("file:line: key: problem")
// as it is found, then a summary. CheckUnreadable when a file could not be
// read, else CheckFoundProblems when any problem was found, else CheckClean.
// With `spelling`, words its dictionary does not know are problems too.
int RunSpeechCheck(const QStringList &paths, const records::BoxLimits &limits, QTextStream &out,
                   const records::SpellChecker *spelling = nullptr);
