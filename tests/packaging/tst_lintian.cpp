// lintian, Debian's package checker, finds no error and no warning in the
// package that `cpack` makes. (Informational tags remain: CPack's strip keeps
// the compiler's .comment section.)
#include "packagingtest.h"

#include <QDir>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

class TestLintian final : public QObject
{
    Q_OBJECT

private slots:
    void packagePassesLintian();
};

void TestLintian::packagePassesLintian()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const auto cpack = Packaging::run(QStringLiteral(CINDRAL_CPACK),
                                      { u"--config"_s, QStringLiteral(CINDRAL_BUILD_DIR "/CPackConfig.cmake"),
                                        u"-G"_s, u"DEB"_s, u"-B"_s, work.path() });
    QVERIFY2(cpack.finished && cpack.exitCode == 0, qPrintable(Packaging::describe(cpack)));
    const QStringList packages = QDir(work.path()).entryList({ u"*.deb"_s }, QDir::Files);
    QCOMPARE(packages.size(), 1);

    // The package is not uploaded to Debian, so there is no bug asking for it to close.
    const auto lintian = Packaging::run(u"lintian"_s,
                                        { u"--fail-on"_s, u"error,warning"_s,
                                          u"--suppress-tags"_s, u"initial-upload-closes-no-bugs"_s,
                                          QDir(work.path()).filePath(packages.first()) });
    QVERIFY2(lintian.finished, qPrintable(Packaging::describe(lintian)));
    QStringList tags;
    for (const QString &line : lintian.output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"E: "_s) || line.startsWith(u"W: "_s))
            tags << line;
    }
    QVERIFY2(tags.isEmpty(), qPrintable(tags.join(u'\n')));
    QCOMPARE(lintian.exitCode, 0);
}

CINDRAL_PACKAGING_TEST_MAIN(TestLintian, u"lintian"_s, u"dpkg-deb"_s, u"dpkg-shlibdeps"_s)
#include "tst_lintian.moc"
