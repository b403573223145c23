// `cpack` with this build's settings makes one Debian package: its files land
// under /usr where the desktop looks for them, its control data names the
// maintainer, the version and the Qt runtime packages the program links.
#include "packagingtest.h"
#include "resources/contact.h"
#include "resources/version/version.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

// Builds the package once in initTestCase and keeps its path, its unpacked tree and its control
// text; every other test only reads those three, so a failure in initTestCase stops the run before
// any of them.
class TestDebPackage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileNameFitsTheInstallCommand();
    void installsExactlyTheseFiles();
    void filesBelongToRoot();
    void control_data();
    void control();
    void descriptionTellsMoreThanTheSynopsis();
    void commandByThePackageName();
    void dependsOnTheQtRuntime_data();
    void dependsOnTheQtRuntime();
    void dependsOnNoDevelopmentPackage();

private:
    QString field(const QString &name) const;
    QStringList dependencies() const;

    // Holds the cpack output and the unpacked tree; removed along with the test object.
    QTemporaryDir m_work;
    QString m_package;
    QString m_root;
    QString m_control;
};

// The name shared by the launcher entry, the icons and the metainfo file.
static const QString appId = QStringLiteral(CINDRAL_APP_ID);

static QString architecture()
{
    // Trimmed because dpkg ends its answer with a line break, which would spoil the file name and
    // field comparisons.
    return Packaging::run(u"dpkg"_s, { u"--print-architecture"_s }).output.trimmed();
}

void TestDebPackage::initTestCase()
{
    QVERIFY(m_work.isValid());
    const QString output = m_work.filePath(u"out"_s);
    const auto cpack = Packaging::run(QStringLiteral(CINDRAL_CPACK),
                                      { u"--config"_s, QStringLiteral(CINDRAL_BUILD_DIR "/CPackConfig.cmake"),
                                        u"-G"_s, u"DEB"_s, u"-B"_s, output });
    QVERIFY2(cpack.finished && cpack.exitCode == 0, qPrintable(Packaging::describe(cpack)));

    // Output goes to a fresh folder inside m_work, so any .deb found there came from this cpack
    // run.
    const QStringList packages = QDir(output).entryList({ u"*.deb"_s }, QDir::Files);
    QCOMPARE(packages.size(), 1);
    m_package = QDir(output).filePath(packages.first());

    m_root = m_work.filePath(u"root"_s);
    // Unpacked with dpkg-deb -x so that the file tests see the tree as it would be installed,
    // under m_root.
    const auto unpack = Packaging::run(u"dpkg-deb"_s, { u"-x"_s, m_package, m_root });
    QVERIFY2(unpack.finished && unpack.exitCode == 0, qPrintable(Packaging::describe(unpack)));

    const auto control = Packaging::run(u"dpkg-deb"_s, { u"-f"_s, m_package });
    QVERIFY2(control.finished && control.exitCode == 0, qPrintable(Packaging::describe(control)));
    m_control = control.output;
}

// The field's value; continuation lines of a multi-line field keep their line break.
QString TestDebPackage::field(const QString &name) const
{
    QStringList value;
    bool inField = false;
    for (const QString &line : m_control.split(u'\n')) {
        // A line starting with a space continues the field last matched and loses that space, so
        // "Description: A" followed by " B" gives "A\nB".
        if (line.startsWith(u' ') && inField) {
            value << line.mid(1);
            continue;
        }
        // The ": " after the name keeps a field whose name merely begins with it from matching; an
        // absent field gives an empty string.
        inField = line.startsWith(name + u": "_s);
        if (inField)
            value << line.mid(name.size() + 2);
    }
    return value.join(u'\n');
}

// Package names of Depends, without their version conditions.
QStringList TestDebPackage::dependencies() const
{
    QStringList names;
    for (const QString &dependency : field(u"Depends"_s).split(u',', Qt::SkipEmptyParts))
        names << dependency.trimmed().section(u' ', 0, 0);
    return names;
}

void TestDebPackage::fileNameFitsTheInstallCommand()
{
    // The README installs it with `sudo apt install ./cindral-speech-editor_*.deb`.
    QCOMPARE(QFileInfo(m_package).fileName(),
             QStringLiteral(CINDRAL_PACKAGE_NAME "_%1_%2.deb").arg(field(u"Version"_s), architecture()));
}

void TestDebPackage::installsExactlyTheseFiles()
{
    QStringList expected{
        u"usr/bin/"_s + QStringLiteral(CINDRAL_EXECUTABLE),
        u"usr/bin/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME),
        u"usr/share/applications/"_s + appId + u".desktop"_s,
        u"usr/share/doc/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME) + u"/changelog.Debian.gz"_s,
        u"usr/share/doc/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME) + u"/copyright"_s,
        u"usr/share/icons/hicolor/16x16/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/22x22/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/24x24/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/32x32/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/48x48/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/64x64/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/128x128/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/256x256/apps/"_s + appId + u".png"_s,
        u"usr/share/icons/hicolor/scalable/apps/"_s + appId + u".svg"_s,
        u"usr/share/metainfo/"_s + appId + u".metainfo.xml"_s,
    };
    // The two man pages are expected only when CINDRAL_MANUAL_PAGE says the build makes them.
    if (CINDRAL_MANUAL_PAGE) {
        expected << u"usr/share/man/man1/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME) + u".1.gz"_s
                 << u"usr/share/man/man1/"_s + QStringLiteral(CINDRAL_EXECUTABLE) + u".1.gz"_s;
    }
    expected.sort();
    // Both lists are sorted, so any extra, missing or misplaced file fails the comparison.
    QCOMPARE(Packaging::filesUnder(m_root), expected);
    // The program must keep its execute bit through packing and unpacking.
    QVERIFY(QFileInfo(m_root + u"/usr/bin/"_s + QStringLiteral(CINDRAL_EXECUTABLE)).isExecutable());
}

void TestDebPackage::filesBelongToRoot()
{
    const auto contents = Packaging::run(u"dpkg-deb"_s, { u"-c"_s, m_package });
    QVERIFY2(contents.finished && contents.exitCode == 0, qPrintable(Packaging::describe(contents)));
    const QStringList entries = contents.output.split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!entries.isEmpty());
    for (const QString &entry : entries)
        QVERIFY2(entry.contains(u" root/root "_s), qPrintable(entry));
}

void TestDebPackage::control_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("package") << u"Package"_s << QStringLiteral(CINDRAL_PACKAGE_NAME);
    QTest::newRow("version: the version numbers, first Debian revision")
            << u"Version"_s << Packaging::numericVersion(ApplicationVersion) + u"-1"_s;
    QTest::newRow("architecture") << u"Architecture"_s << architecture();
    QTest::newRow("maintainer") << u"Maintainer"_s << u"Tarvel <author@example.org>"_s;
    QTest::newRow("section") << u"Section"_s << u"editors"_s;
    QTest::newRow("priority") << u"Priority"_s << u"optional"_s;
    QTest::newRow("homepage") << u"Homepage"_s << QString(AuthorWebPage);
    QTest::newRow("description: the file description as the synopsis")
            << u"Description"_s << QString(ProductDescription).chopped(1);
}

void TestDebPackage::control()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    // Only the first line is compared, which for Description is the synopsis.
    QCOMPARE(field(name).section(u'\n', 0, 0), value);
}

// The long description says more than the synopsis instead of repeating it.
void TestDebPackage::descriptionTellsMoreThanTheSynopsis()
{
    const QString description = field(u"Description"_s);
    const QString synopsis = description.section(u'\n', 0, 0);
    // section(..., 1) keeps every line from the second on, still joined by line breaks.
    const QString body = description.section(u'\n', 1);
    QVERIFY2(body.startsWith(QString(ProductName) + u" writes"_s), qPrintable(body));
    QVERIFY(!body.contains(synopsis));
}

void TestDebPackage::commandByThePackageName()
{
    const QFileInfo link(m_root + u"/usr/bin/"_s + QStringLiteral(CINDRAL_PACKAGE_NAME));
    QVERIFY(link.isSymLink());
    // symLinkTarget gives an absolute path, so the link passes whether it points to the program
    // relatively or absolutely.
    QCOMPARE(link.symLinkTarget(), m_root + u"/usr/bin/"_s + QStringLiteral(CINDRAL_EXECUTABLE));
}

void TestDebPackage::dependsOnTheQtRuntime_data()
{
    QTest::addColumn<QString>("package");
    // One row per package, so a missing dependency is named by its row in the failure.
    for (const char *package : { "libqt6widgets6", "libqt6gui6", "libqt6core6", "libstdc++6", "libc6" })
        QTest::newRow(package) << QString::fromLatin1(package);
}

void TestDebPackage::dependsOnTheQtRuntime()
{
    QFETCH(QString, package);
    QVERIFY2(dependencies().contains(package), qPrintable(field(u"Depends"_s)));
}

void TestDebPackage::dependsOnNoDevelopmentPackage()
{
    const QStringList names = dependencies();
    // An empty Depends fails here, since the loop below would pass it without checking anything.
    QVERIFY(!names.isEmpty());
    for (const QString &name : names)
        QVERIFY2(!name.endsWith(u"-dev"_s), qPrintable(name));
}

// Skips with exit code 77 when dpkg, dpkg-deb or dpkg-shlibdeps is not on PATH, before cpack is
// ever run.
CINDRAL_PACKAGING_TEST_MAIN(TestDebPackage, u"dpkg"_s, u"dpkg-deb"_s, u"dpkg-shlibdeps"_s)
#include "tst_debpackage.moc"
