#include "forms.h"
#include "frmsplash.h"
#include "version/version.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(ApplicationName);
    QCoreApplication::setOrganizationName(OrganizationName);
    QCoreApplication::setApplicationVersion(ApplicationVersion);
    // Hidden windows wait to be shown again; only closing a working window ends the run.
    QApplication::setQuitOnLastWindowClosed(false);

    Forms::show(Forms::splash());
    const int result = app.exec();
    Forms::reset();
    return result;
}
