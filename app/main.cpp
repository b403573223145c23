#include "forms.h"
#include "frmsplash.h"
#include "recovery.h"
#include "version/version.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(ApplicationName);
    QCoreApplication::setOrganizationName(OrganizationName);
    QCoreApplication::setApplicationVersion(ApplicationVersion);
    QGuiApplication::setDesktopFileName(u"org.example.CindralSpeechEditor"_qs);
    // Hidden windows wait to be shown again; only closing a working window ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    RecoveryKeeper recovery;
    recovery.keepJournalAtAbruptEnd();
    recovery.start();
    Forms::show(Forms::splash());
    // Records left by a run that did not end normally are offered once the splash is gone.
    QObject::connect(Forms::splash()->Timer1(), &QTimer::timeout, &recovery,
                     &RecoveryKeeper::offerRecovery, Qt::SingleShotConnection);

    const int result = app.exec();
    if (Forms::programEnded())
        recovery.finish();
    Forms::reset();
    return result;
}
