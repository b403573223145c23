// The command line of the built program: what it prints, how it ends, and that
// --help and --version need no display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The test class starts the built program once per data row and checks how it ends and what it
// writes to each stream; m_home is made once with the object and shared by every row.
class tst_CommandLine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printsOrRefuses_data();
    void printsOrRefuses();

private:
    // A private home for the program, so that it reads and writes nothing of the user's.
    QProcessEnvironment environment(const QString &platform) const;

    // Removed when the test object goes; every row points HOME and the XDG folders into this one
    // directory.
    QTemporaryDir m_home;
};

void tst_CommandLine::initTestCase()
{
    // An invalid directory would leave the child pointed at an unusable home, so the run stops
    // here before any row starts.
    QVERIFY(m_home.isValid());
}

QProcessEnvironment tst_CommandLine::environment(const QString &platform) const
{
    // Starting from the full system environment keeps PATH and library paths; only the entries
    // below are overridden.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, m_home.path());
    env.insert(u"XDG_CONFIG_HOME"_s, m_home.filePath(u"config"_s));
    env.insert(u"XDG_DATA_HOME"_s, m_home.filePath(u"data"_s));
    env.insert(u"XDG_CACHE_HOME"_s, m_home.filePath(u"cache"_s));
    env.insert(u"XDG_STATE_HOME"_s, m_home.filePath(u"state"_s));
    // Without DISPLAY and WAYLAND_DISPLAY there is no display server to reach, so a row that
    // passes shows the option was handled without one.
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    // A null platform (QString()) removes the variable, while "bogus" names a platform plugin Qt
    // cannot load, so any row that needed the GUI would not end normally.
    if (platform.isNull())
        env.remove(u"QT_QPA_PLATFORM"_s);
    else
        env.insert(u"QT_QPA_PLATFORM"_s, platform);
    return env;
}

void tst_CommandLine::printsOrRefuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform"); // null: QT_QPA_PLATFORM unset
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("standardOutput"); // a line the output starts with
    QTest::addColumn<QString>("standardError");

    // The usage line is the prefix checked on success and the second stderr line checked on
    // failure.
    const QString usage = u"Usage: cindral_ruzeva102 [options] [FILE]"_s;
    const QString version = u"cindral_ruzeva102 (Cindral Speech Editor) 1.00.0001"_s;
    QTest::newRow("--help, no display, platform unset") << QStringList{ u"--help"_s } << QString() << 0 << usage << QString();
    QTest::newRow("-h, bogus platform") << QStringList{ u"-h"_s } << u"bogus"_s << 0 << usage << QString();
    QTest::newRow("--version, platform unset") << QStringList{ u"--version"_s } << QString() << 0 << version << QString();
    QTest::newRow("-v, bogus platform") << QStringList{ u"-v"_s } << u"bogus"_s << 0 << version << QString();
    // The file is named before --help and the row still expects exit code 0 and the usage, so help
    // is not turned down because a file was given.
    QTest::newRow("help wins over a file") << QStringList{ u"some.txt"_s, u"--help"_s } << u"bogus"_s << 0 << usage << QString();
    // Failing rows expect exit code 2, nothing on stdout, and this text as stderr's first line.
    QTest::newRow("unknown long option")
            << QStringList{ u"--bogus"_s } << u"bogus"_s << 2 << QString()
            << u"cindral_ruzeva102: Unknown option 'bogus'."_s;
    QTest::newRow("unknown short option")
            << QStringList{ u"-x"_s } << u"bogus"_s << 2 << QString()
            << u"cindral_ruzeva102: Unknown option 'x'."_s;
    // Qt's own options that would change a window are not let through.
    for (const char *option : { "-reverse", "--reverse", "-qwindowtitle", "-qwindowgeometry", "-geometry", "-title" }) {
        // remove(u'-') strips every dash, so "--reverse" and "-reverse" both become "reverse" and
        // "-qwindowtitle" becomes "qwindowtitle", the form the message quotes.
        const QString name = QString::fromLatin1(option).remove(u'-');
        QStringList arguments{ QString::fromLatin1(option) };
        // Every option but reverse gets the value "x", so the row tests the refusal of the option
        // itself and not a missing value.
        if (name != u"reverse"_s)
            arguments << u"x"_s;
        QTest::addRow("Qt's %s", option) << arguments << u"bogus"_s << 2 << QString()
                                         << u"cindral_ruzeva102: Unknown option '%1'."_s.arg(name);
    }
    QTest::newRow("two files")
            << QStringList{ u"a.txt"_s, u"b.txt"_s } << u"bogus"_s << 2 << QString()
            << u"cindral_ruzeva102: Only one speech file can be opened at start."_s;
    QTest::newRow("-platform without its value")
            << QStringList{ u"-platform"_s } << u"bogus"_s << 2 << QString()
            << u"cindral_ruzeva102: Missing value after '-platform'."_s;
}

void tst_CommandLine::printsOrRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(int, exitCode);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    QProcess program;
    program.setProcessEnvironment(environment(platform));
    program.start(QStringLiteral(CINDRAL_PROGRAM), arguments);
    // A 30000 ms limit makes a program that waits, for example for a display, fail the row instead
    // of hanging the run.
    QVERIFY(program.waitForFinished(30000));
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // NormalExit is checked first so that a crash, such as an abort over a missing platform
    // plugin, is reported as such and not as a wrong exit code.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    if (exitCode == 0) {
        // The expected text plus '\n' must be a prefix, so it has to be the whole first line; the
        // real output is printed when this fails.
        QVERIFY2(out.startsWith(standardOutput + u'\n'), qPrintable(out));
        QCOMPARE(err, QString());
    } else {
        QCOMPARE(out, QString());
        // lines.value(1) gives an empty string when stderr has only one line, so a missing usage
        // fails the comparison instead of indexing past the end.
        const QStringList lines = err.split(u'\n');
        QCOMPARE(lines.first(), standardError);
        // The usage follows the one-line error.
        QCOMPARE(lines.value(1), u"Usage: cindral_ruzeva102 [options] [FILE]"_s);
    }
}

// The test process itself needs no QGuiApplication; only the child program is run.
QTEST_GUILESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
