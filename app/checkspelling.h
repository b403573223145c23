#pragma once

#include <QString>

struct CommandLine;

namespace records {
class SpellChecker;
}

// Opens the dictionary and word list that `--check --spell LANG --words FILE`
// name. Returns what is wrong with them, to print before stopping, or an
// empty string when `checker` is ready (or spelling is not asked for).
QString openCheckSpelling(const CommandLine &command, records::SpellChecker &checker);
