// The launcher entry that the build installs passes desktop-file-validate with
// nothing to report: no error, no warning, no hint.
#include "packagingtest.h"

using namespace Qt::StringLiterals;

class TestDesktopEntry final : public QObject
{
    Q_OBJECT

private slots:
    void validatorReportsNothing();
};

void TestDesktopEntry::validatorReportsNothing()
{
    const QString entry = QStringLiteral(CINDRAL_BUILD_DIR "/packaging/" CINDRAL_APP_ID ".desktop");
    const auto validation = Packaging::run(u"desktop-file-validate"_s, { entry });
    QVERIFY2(validation.finished, qPrintable(Packaging::describe(validation)));
    QCOMPARE(validation.exitCode, 0);
    QCOMPARE(validation.output, QString());
}

CINDRAL_PACKAGING_TEST_MAIN(TestDesktopEntry, u"desktop-file-validate"_s)
#include "tst_desktopentry.moc"
