#pragma once

#include "records/textmeasure.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// The program's command line, read before any window or display exists. The
// result says what main() does: print a text and stop, refuse the line, or
// run the editor (with a speech file to open at start). A further mode is one
// more Action and its own fields.
struct CommandLine
{
    enum class Action {
        Run,   // start the editor
        Print, // write `text` to standard output, exit 0 (--help, --version)
        Fail,  // write `text` to standard error, exit `exitCode`
        Check, // check `filesToCheck` and print their problems; no window
    };

    Action action = Action::Run;
    QString text;
    int exitCode = 0;

    // Run: the speech file to open at start, as an absolute path; empty for none.
    QString fileToOpen;
    // Run: what the application object gets: the program name and the window
    // system options that are let through (-platform, -display, ...), nothing else.
    QStringList qtArguments;

    // Check: the speech files, and the speech box's limits (0: none).
    QStringList filesToCheck;
    records::BoxLimits checkLimits;
    // Check: the spelling dictionary's language (empty: spelling is not checked)
    // and the campaign's word list (empty: none).
    QString checkSpelling;
    QString checkWordList;
};

// `arguments` as main() got them, the program name first.
CommandLine parseCommandLine(const QStringList &arguments);

// Exit code for a command line the program does not understand.
inline constexpr int UsageExitCode = 2;

// An argc/argv pair that lives as long as the application object that takes it.
class ArgumentVector final
{
public:
    explicit ArgumentVector(const QStringList &arguments);

    int &argc() { return m_argc; }
    char **argv() { return m_pointers.data(); }

private:
    std::vector<QByteArray> m_storage;
    std::vector<char *> m_pointers;
    int m_argc = 0;
};
