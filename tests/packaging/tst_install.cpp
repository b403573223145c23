// `cmake --install` of this build into a fresh prefix: the program, the launcher
// entry, the hicolor icons and the metainfo, nothing else, and what they say
// agrees with the program's own version data.
#include "packagingtest.h"
#include "resources/contact.h"
#include "resources/version/version.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// The whole suite shares one install: initTestCase fills m_prefix before any other slot runs, and
// every later check reads the installed files through installed(), so no slot installs again.
class TestInstall final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsExactlyTheseFiles();
    void programIsExecutable();
    void icons_data();
    void icons();
    void scalableIcon();
    void desktopEntry_data();
    void desktopEntry();
    void metainfo_data();
    void metainfo();

private:
    // Joins a path relative to the install prefix, such as "bin/" plus the executable name, onto
    // the temporary directory's path.
    QString installed(const QString &relativePath) const { return m_prefix.filePath(relativePath); }

    // Because QTemporaryDir removes its directory when destroyed, the installed tree goes away
    // with the test object.
    QTemporaryDir m_prefix;
};

static const QString appId = QStringLiteral(CINDRAL_APP_ID);

void TestInstall::initTestCase()
{
    QVERIFY(m_prefix.isValid());
    // The build directory and cmake come from compile-time macros. If the install fails here,
    // QtTest skips every other slot, and describe() puts the tool's result in the failure message.
    const auto install = Packaging::run(QStringLiteral(CINDRAL_CMAKE),
                                        { u"--install"_s, QStringLiteral(CINDRAL_BUILD_DIR),
                                          u"--prefix"_s, m_prefix.path() });
    QVERIFY2(install.finished && install.exitCode == 0, qPrintable(Packaging::describe(install)));
}

void TestInstall::installsExactlyTheseFiles()
{
    // Both bin entries are required: one named after the executable and one after the package.
    QStringList expected{
        u"bin/"_s + QStringLiteral(CINDRAL_EXECUTABLE),
        u"bin/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME),
        u"share/applications/"_s + appId + u".desktop"_s,
        u"share/doc/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME) + u"/changelog.Debian.gz"_s,
        u"share/doc/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME) + u"/copyright"_s,
        u"share/icons/hicolor/16x16/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/22x22/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/24x24/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/32x32/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/48x48/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/64x64/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/128x128/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/256x256/apps/"_s + appId + u".png"_s,
        u"share/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s,
        u"share/metainfo/"_s + appId + u".metainfo.xml"_s,
    };
    // The manual pages are expected only when the build-time switch CINDRAL_MANUAL_PAGE is true.
    // Then there is one page under each of the two bin names.
    if (CINDRAL_MANUAL_PAGE) {
        expected << u"share/man/man1/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME) + u".1.gz"_s
                 << u"share/man/man1/"_s + QStringLiteral(CINDRAL_EXECUTABLE) + u".1.gz"_s;
    }
    // QCOMPARE on string lists is order-sensitive, so the hand-grouped list is sorted before it is
    // compared with what filesUnder reports.
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    // The comparison is an exact equality, so a missing file and an unexpected extra file both
    // fail.
    QCOMPARE(Packaging::filesUnder(m_prefix.path()), sortedExpected);
}

void TestInstall::programIsExecutable()
{
    // isExecutable covers only the user running the test. ExeOther additionally requires that
    // every other user may run the installed program.
    const QFileInfo program(installed(u"bin/"_s + QStringLiteral(CINDRAL_EXECUTABLE)));
    QVERIFY(program.isExecutable());
    QVERIFY(program.permissions().testFlag(QFileDevice::ExeOther));
}

void TestInstall::icons_data()
{
    // These sizes must stay in step with the png paths listed in installsExactlyTheseFiles.
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%d pixels", size) << size;
}

void TestInstall::icons()
{
    QFETCH(int, size);
    // Both %1 take the same number, so size 48 gives "share/icons/hicolor/48x48/apps/".
    // QImageReader reports the format and size it reads from the file.
    QImageReader icon(installed(u"share/icons/hicolor/%1x%1/apps/"_s.arg(size) + appId + u".png"_s));
    QCOMPARE(icon.format(), QByteArray("png"));
    QCOMPARE(icon.size(), QSize(size, size));
}

void TestInstall::scalableIcon()
{
    // Only text markers are checked: an XML declaration, the SVG namespace, a 256 by 256 viewBox
    // and a closing tag after trimming whitespace.
    QFile svg(installed(u"share/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.startsWith("<?xml"));
    QVERIFY(text.contains("<svg xmlns=\"http://www.w3.org/2000/svg\""));
    QVERIFY(text.contains("viewBox=\"0 0 256 256\""));
    QVERIFY(text.trimmed().endsWith("</svg>"));
}

void TestInstall::desktopEntry_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("type") << u"Type"_s << u"Application"_s;
    // Name, Comment and StartupWMClass come from the same constants the program uses, so the
    // launcher entry cannot drift from them.
    QTest::newRow("name: the product name") << u"Name"_s << QString(ProductName);
    QTest::newRow("comment: the file description") << u"Comment"_s << QString(ProductDescription);
    QTest::newRow("icon: the installed icon's name") << u"Icon"_s << appId;
    // %f is the desktop entry field code for a single file argument.
    QTest::newRow("exec: the installed program, given the dropped or chosen file")
            << u"Exec"_s << QStringLiteral(CINDRAL_EXECUTABLE " %f");
    // List-valued keys such as MimeType and Categories keep their trailing semicolon in the
    // compared value.
    QTest::newRow("mime type: speech files are plain text") << u"MimeType"_s << u"text/plain;"_s;
    QTest::newRow("no terminal") << u"Terminal"_s << u"false"_s;
    QTest::newRow("categories") << u"Categories"_s << u"Development;"_s;
    // Qt gives the windows the application name as their X11 class.
    QTest::newRow("window class") << u"StartupWMClass"_s << QString(ApplicationName);
}

void TestInstall::desktopEntry()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    const auto entry = Packaging::desktopEntry(installed(u"share/applications/"_s + appId + u".desktop"_s));
    // A missing key is reported by name here, rather than as a comparison against an empty value.
    QVERIFY2(entry.contains(key), qPrintable(key));
    QCOMPARE(entry.value(key), value);
}

void TestInstall::metainfo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::newRow("id") << u"component/id"_s << appId;
    QTest::newRow("type") << u"component@type"_s << u"desktop-application"_s;
    QTest::newRow("name") << u"component/name"_s << QString(ProductName);
    // chopped(1) drops the last character of the description to make the summary.
    QTest::newRow("summary: the file description as a phrase")
            << u"component/summary"_s << QString(ProductDescription).chopped(1);
    QTest::newRow("launchable: the installed entry")
            << u"component/launchable"_s << appId + u".desktop"_s;
    QTest::newRow("binary") << u"component/provides/binary"_s << QStringLiteral(CINDRAL_EXECUTABLE);
    QTest::newRow("developer") << u"component/developer_name"_s << QString(OrganizationName);
    QTest::newRow("homepage") << u"component/url"_s << QString(AuthorWebPage);
    QTest::newRow("release: the version numbers")
            << u"component/releases/release@version"_s << Packaging::numericVersion(ApplicationVersion);
    // The release note is the comments text with a full stop appended.
    QTest::newRow("release notes: the comments")
            << u"component/releases/release/description/p"_s << QString(ProductComments) + u'.';
}

void TestInstall::metainfo()
{
    QFETCH(QString, path);
    QFETCH(QString, value);
    const auto values = Packaging::xmlValues(installed(u"share/metainfo/"_s + appId + u".metainfo.xml"_s));
    // An "error" entry in the returned map is treated as a failure to read the file, and its text
    // is shown.
    QVERIFY2(!values.contains(u"error"_s), qPrintable(values.value(u"error"_s)));
    // A path missing from the map yields an empty string, which fails against any non-empty
    // expected value.
    QCOMPARE(values.value(path), value);
}

CINDRAL_PACKAGING_TEST_MAIN(TestInstall)
#include "tst_install.moc"
