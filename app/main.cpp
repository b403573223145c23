/*
 * The program's entry point: the command line is read first and decides the path. A check runs
 * with no application object and prints to standard output. --help, --version and refused lines
 * print and exit. Only a Run builds QApplication from the filtered arguments, starts the recovery
 * keeper and the forms, and runs the event loop.
 */
#include "checkcommand.h"
#include "checkspelling.h"
#include "commandline.h"
#include "records/spelling.h"
#include "resources/version/version.h"
#include "windows/classic/appearance.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmsplash.h"
#include "windows/services/recovery.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Decodes argv with the local 8-bit encoding, the same one ArgumentVector uses to encode the
// arguments back.
QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// --help, --version and refused command lines end here, before any display is opened.
int finishWithoutWindows(const CommandLine &command)
{
    // Print goes to standard output with exitCode 0; Fail goes to standard error with its own
    // code.
    std::FILE *stream = command.action == CommandLine::Action::Print ? stdout : stderr;
    std::fputs(command.text.toLocal8Bit().constData(), stream);
    return command.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    const CommandLine command = parseCommandLine(argumentsOf(argc, argv));
    if (command.action == CommandLine::Action::Check) {
        records::SpellChecker spelling;
        // A dictionary or word list that cannot be opened stops the run with code 2, before any
        // file is checked.
        if (const QString problem = openCheckSpelling(command, spelling); !problem.isEmpty()) {
            std::fputs(qPrintable(u"cindral_ruzeva102: "_qs + problem + u'\n'), stderr);
            return UsageExitCode;
        }
        QTextStream out(stdout);
        // Without --spell no dictionary is open, so null is passed and spelling is not checked.
        return RunSpeechCheck(command.filesToCheck, command.checkLimits, out,
                              spelling.hasDictionary() ? &spelling : nullptr);
    }
    if (command.action != CommandLine::Action::Run)
        return finishWithoutWindows(command);

    // Declared before app so that it outlives it, since QApplication keeps the argc reference and
    // argv it is given.
    ArgumentVector qtArguments(command.qtArguments);
    QApplication app(qtArguments.argc(), qtArguments.argv());
    QCoreApplication::setApplicationName(ApplicationName);
    QCoreApplication::setOrganizationName(OrganizationName);
    QCoreApplication::setApplicationVersion(ApplicationVersion);
    QGuiApplication::setDesktopFileName(u"org.example.CindralSpeechEditor"_qs);
    Appearance::apply();
    // Hidden windows wait to be shown again; only closing a working window ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    RecoveryKeeper recovery;
    recovery.keepJournalAtAbruptEnd();
    recovery.start();
    Forms::start(command.fileToOpen);
    // Records left by a run that did not end normally are offered once the splash is gone.
    QObject::connect(Forms::splash()->Timer1(), &QTimer::timeout, &recovery,
                     &RecoveryKeeper::offerRecovery, Qt::SingleShotConnection);

    const int result = app.exec();
    // The recovery keeper is finished only when the forms report that the program ended.
    if (Forms::programEnded())
        recovery.finish();
    Forms::reset();
    return result;
}
