// The installed tree passes appstreamcli's validation, which also checks that
// the metainfo's launchable entry and icon are installed beside it. The one
// pedantic hint allowed is for the capitals in the id: reverse-DNS ids such as
// org.example.CindralSpeechEditor are the common form.
#include "packagingtest.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestMetainfo final : public QObject
{
    Q_OBJECT

private slots:
    void installedTreeValidates();
};

void TestMetainfo::installedTreeValidates()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    const auto install = Packaging::run(QStringLiteral(CINDRAL_CMAKE),
                                        { u"--install"_s, QStringLiteral(CINDRAL_BUILD_DIR),
                                          u"--prefix"_s, prefix.path() });
    QVERIFY2(install.finished && install.exitCode == 0, qPrintable(Packaging::describe(install)));

    const auto validation = Packaging::run(
            u"appstreamcli"_s,
            { u"validate-tree"_s, u"--no-net"_s, u"--pedantic"_s, u"--strict"_s, prefix.path() });
    QVERIFY2(validation.finished && validation.exitCode == 0, qPrintable(Packaging::describe(validation)));

    // Each issue is one line "  <severity>: <id>:<line>: <tag> ...".
    static const QRegularExpression issue(u"^\\s+([EWIP]): \\S+ (\\S+)"_s, QRegularExpression::MultilineOption);
    QStringList issues;
    for (auto it = issue.globalMatch(validation.output); it.hasNext();) {
        const auto match = it.next();
        issues << match.captured(1) + u' ' + match.captured(2);
    }
    QCOMPARE(issues, QStringList{ u"P cid-contains-uppercase-letter"_s });
    QVERIFY2(validation.output.contains(QStringLiteral(CINDRAL_APP_ID ".metainfo.xml")),
             qPrintable(validation.output));
}

CINDRAL_PACKAGING_TEST_MAIN(TestMetainfo, u"appstreamcli"_s)
#include "tst_metainfo.moc"
