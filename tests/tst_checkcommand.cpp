// cindral_ruzeva102 --check: the built program run on small speech files, with
// no display, its lines, summary and exit code; and the run over several files
// in process.

#include "checkcommand.h"
#include "records/speechfile.h"
#include "records/speechreader.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <sys/stat.h>

class tst_CheckCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void checksFiles_data();
    void checksFiles();
    void refusesWhatOpenRefuses_data();
    void refusesWhatOpenRefuses();
    void refusesBadLimits_data();
    void refusesBadLimits();
    void summary_data();
    void summary();
    void checksSpelling_data();
    void checksSpelling();

private:
    // The result of one run of the program; exitCode stays -1 and the output stays empty when the
    // run does not finish normally.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    Run run(const QStringList &arguments) const;
    // Writes a file into the files folder and returns its path; any failure ends the whole test
    // program through qFatal.
    QString write(const QString &name, const QByteArray &bytes) const;
    // Writes a file into the files folder, reporting failure through QVERIFY and QCOMPARE.
    void writeFile(const QString &name, const QByteArray &bytes) const;

    // The home and configuration folders handed to the child program, kept apart from the user's
    // own.
    QTemporaryDir m_home;
    // The child's working folder and the place of every test file; it lives for the whole test
    // case, so files from earlier rows remain.
    QTemporaryDir m_files;
};

void tst_CheckCommand::initTestCase()
{
    // Both folders must exist before any test runs.
    QVERIFY(m_home.isValid() && m_files.isValid());
}

tst_CheckCommand::Run tst_CheckCommand::run(const QStringList &arguments) const
{
    // A private home and no display: the check must need neither.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_qs, m_home.path());
    env.insert(u"XDG_CONFIG_HOME"_qs, m_home.filePath(u"config"_qs));
    env.insert(u"XDG_DATA_HOME"_qs, m_home.filePath(u"data"_qs));
    env.insert(u"XDG_CACHE_HOME"_qs, m_home.filePath(u"cache"_qs));
    env.insert(u"XDG_STATE_HOME"_qs, m_home.filePath(u"state"_qs));
    env.remove(u"DISPLAY"_qs);
    env.remove(u"WAYLAND_DISPLAY"_qs);
    // An unknown platform plugin makes any attempt to start a graphical application fail, so the
    // check passes only if it never needs one.
    env.insert(u"QT_QPA_PLATFORM"_qs, u"bogus"_qs);
    QProcess program;
    program.setProcessEnvironment(env);
    // Relative names such as a.txt are found here and printed as given.
    program.setWorkingDirectory(m_files.path());
    program.start(QStringLiteral(CINDRAL_PROGRAM), arguments);
    Run result;
    // Waits up to 30 s; a timeout or a crash leaves exitCode at -1.
    if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit)
        return result;
    result.exitCode = program.exitCode();
    result.out = QString::fromUtf8(program.readAllStandardOutput());
    result.err = QString::fromUtf8(program.readAllStandardError());
    return result;
}

void tst_CheckCommand::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile out(m_files.filePath(name));
    QVERIFY(out.open(QIODevice::WriteOnly));
    QCOMPARE(out.write(bytes), bytes.size());
}

void tst_CheckCommand::checksFiles_data()
{
    // For example "a.txt=K = { ok}\r\n" writes a.txt, while "gone.txt" alone is named on the
    // command line but never written.
    QTest::addColumn<QStringList>("files");     // name=contents; a name alone is a missing file
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines");

    // Exit code 0 means no problems, 1 means problems were found, and 2 means a file could not be
    // read.
    QTest::newRow("clean") << QStringList{u"a.txt=K = { Hello.\\nBye.}\r\n"_qs} << QStringList{} << 0
                           << QStringList{u"No problems in 1 file."_qs};
    QTest::newRow("EMPTY on line 2")
        << QStringList{u"a.txt=K = { Hi}\r\nL = { EMPTY}\r\n"_qs} << QStringList{} << 1
        << QStringList{u"a.txt:2: L: the text is still \"EMPTY\""_qs, u"1 problem in 1 file of 1 checked."_qs};
    QTest::newRow("backslash") << QStringList{u"a.txt=K = { a\\tb}\r\n"_qs} << QStringList{} << 1
                               << QStringList{u"a.txt:1: K: a backslash is not followed by \"n\""_qs,
                                              u"1 problem in 1 file of 1 checked."_qs};
    QTest::newRow("slash n") << QStringList{u"a.txt=K = { a/nb}\r\n"_qs} << QStringList{} << 1
                             << QStringList{u"a.txt:1: K: \"/n\" where the line-break marker \"\\n\" was meant?"_qs,
                                            u"1 problem in 1 file of 1 checked."_qs};
    QTest::newRow("duplicate key after a long text")
        << QStringList{u"a.txt=K = { one\r\ntwo}\r\nK = { three}\r\n"_qs} << QStringList{} << 1
        << QStringList{u"a.txt:1: K: a typed line break where the line-break marker \"\\n\" was meant?"_qs,
                       u"a.txt:3: K: the key appears more than once (first on line 1)"_qs,
                       u"2 problems in 1 file of 1 checked."_qs};
    QTest::newRow("empty text and typed line break")
        << QStringList{u"a.txt=K = { }\r\nL = { one\ntwo}\r\nM = { one\\ntwo}\r\n"_qs} << QStringList{} << 1
        << QStringList{u"a.txt:1: K: the text is empty"_qs,
                       u"a.txt:2: L: a typed line break where the line-break marker \"\\n\" was meant?"_qs,
                       u"2 problems in 1 file of 1 checked."_qs};
    // No key could be read, so the key between the colons is empty.
    QTest::newRow("no record") << QStringList{u"a.txt=just words\r\n"_qs} << QStringList{} << 1
                               << QStringList{u"a.txt:1: : the line reads as no record"_qs,
                                              u"1 problem in 1 file of 1 checked."_qs};
    // "abcdef" has 6 characters against a limit of 5, and "a\nb\nc" makes 3 lines against a limit
    // of 2.
    QTest::newRow("limits given")
        << QStringList{u"a.txt=K = { abcdef\\nab}\r\nL = { a\\nb\\nc}\r\n"_qs}
        << QStringList{u"--max-line"_qs, u"5"_qs, u"--max-lines"_qs, u"2"_qs} << 1
        << QStringList{u"a.txt:1: K: a line of 6 characters is longer than the box's 5"_qs,
                       u"a.txt:2: L: 3 lines are more than the box's 2"_qs,
                       u"2 problems in 1 file of 1 checked."_qs};
    // The options are given in the "=" form; 5 characters and 2 lines pass, so reaching a limit
    // exactly is no problem.
    QTest::newRow("limits kept") << QStringList{u"a.txt=K = { abcde\\nab}\r\n"_qs}
                                 << QStringList{u"--max-line=5"_qs, u"--max-lines=2"_qs} << 0
                                 << QStringList{u"No problems in 1 file."_qs};
    // The text " x " after "{" ends with a space; the summary counts 1 file with problems out of
    // the 2 checked.
    QTest::newRow("two files") << QStringList{u"a.txt=K = { ok}\r\n"_qs, u"b.txt=K = { x }\r\n"_qs}
                               << QStringList{} << 1
                               << QStringList{u"b.txt:1: K: the text ends with a space"_qs,
                                              u"1 problem in 1 file of 2 checked."_qs};
    // One unreadable file makes the exit code 2 even though the readable one is clean, and the
    // summary counts only the file that was read.
    QTest::newRow("missing file") << QStringList{u"a.txt=K = { ok}\r\n"_qs, u"gone.txt"_qs} << QStringList{} << 2
                                  << QStringList{u"gone.txt: cannot be read: No such file or directory"_qs,
                                                 u"No problems in 1 file; 1 file could not be read."_qs};
    // A folder is refused, so no file at all was checked.
    QTest::newRow("a folder") << QStringList{u"."_qs} << QStringList{} << 2
                              << QStringList{u".: cannot be read: it is a folder, not a file"_qs,
                                             u"No problems in 0 files; 1 file could not be read."_qs};
}

void tst_CheckCommand::checksFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    QStringList arguments{u"--check"_qs};
    arguments << options;
    for (const QString &file : files) {
        // Only the first '=' splits, because the contents hold '=' themselves: "a.txt=K = { ok}"
        // gives the name "a.txt".
        const qsizetype equals = file.indexOf(u'=');
        const QString name = equals < 0 ? file : file.first(equals);
        // Removes any file left from an earlier row, so that a name given alone is really missing.
        QFile::remove(m_files.filePath(name));
        if (equals >= 0)
            writeFile(name, file.sliced(equals + 1).toLatin1());
        arguments << name;
    }
    const Run result = run(arguments);
    QTEST(result.exitCode, "exitCode");
    // Each expected line ends with a line feed, the last one included.
    QCOMPARE(result.out, lines.join(u'\n') + u'\n');
    QCOMPARE(result.err, QString());
}

// A file the editor's Open refuses as a whole cannot be checked either: exit 2,
// with Open's own reason.
void tst_CheckCommand::refusesWhatOpenRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // ignored for "pipe" and "large"
    QTest::addColumn<QString>("reason");

    QTest::newRow("UTF-8 byte-order mark") << u"bom8.txt"_qs << QByteArray("\xEF\xBB\xBFK = { Hi}\r\n")
                                           << u"it is written in UTF-8, not Windows-1252"_qs;
    // The length is given because the literal holds NUL bytes, at which a plain C string would
    // end.
    QTest::newRow("UTF-16 byte-order mark") << u"bom16.txt"_qs << QByteArray("\xFF\xFEK\0 \0=\0 \0{\0", 10)
                                            << u"it is written in UTF-16, not Windows-1252"_qs;
    QTest::newRow("big-endian UTF-16") << u"bom16be.txt"_qs << QByteArray("\xFE\xFF\0K", 4)
                                       << u"it is written in UTF-16, not Windows-1252"_qs;
    QTest::newRow("only empty lines") << u"blank.txt"_qs << QByteArray("\r\n\r\n\n")
                                      << u"it holds only empty lines"_qs;
    QTest::newRow("one line feed") << u"feed.txt"_qs << QByteArray("\n") << u"it holds only empty lines"_qs;
    QTest::newRow("a pipe") << u"pipe"_qs << QByteArray() << u"it is a device, a pipe or a socket, not a file"_qs;
    QTest::newRow("too large") << u"large"_qs << QByteArray()
                               << u"it is larger than 64 MiB, more than a speech file holds"_qs;
}

void tst_CheckCommand::refusesWhatOpenRefuses()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = m_files.filePath(name);
    // Creates the file only when it is not there yet; mkfifo fails on an existing path.
    if (!QFile::exists(path)) {
        if (name == u"pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (name == u"large") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Sparse: nothing but its size is written.
            QVERIFY(file.resize(records::MaxSpeechFileBytes + 1));
        } else {
            write(name, bytes);
        }
    }
    // The in-process read must give the same reason that the command prints, which ties the check
    // to Open's refusal.
    QCOMPARE(records::ReadSpeechFile(path).problem, reason);

    const Run result = run({u"--check"_qs, name});
    QCOMPARE(result.exitCode, 2);
    // The two-argument arg fills %1 and %2 in one pass, so a '%' in the reason is not replaced a
    // second time.
    QCOMPARE(result.out, u"%1: cannot be read: %2\nNo problems in 0 files; 1 file could not be read.\n"_qs.arg(name, reason));
    QCOMPARE(result.err, QString());
}

void tst_CheckCommand::refusesBadLimits_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("no file") << QStringList{u"--check"_qs} << u"cindral_ruzeva102: --check needs at least one speech file."_qs;
    QTest::newRow("not a number") << QStringList{u"--check"_qs, u"--max-line"_qs, u"wide"_qs, u"a.txt"_qs}
                                  << u"cindral_ruzeva102: --max-line needs a whole number of 0 or more."_qs;
    QTest::newRow("negative") << QStringList{u"--check"_qs, u"--max-lines=-1"_qs, u"a.txt"_qs}
                              << u"cindral_ruzeva102: --max-lines needs a whole number of 0 or more."_qs;
    QTest::newRow("limit without check") << QStringList{u"--max-line"_qs, u"5"_qs}
                                         << u"cindral_ruzeva102: --max-line and --max-lines go with --check."_qs;
    QTest::newRow("spelling without check") << QStringList{u"--spell"_qs, u"en_US"_qs}
                                            << u"cindral_ruzeva102: --spell and --words go with --check."_qs;
    QTest::newRow("word list without spelling") << QStringList{u"--check"_qs, u"--words=w.txt"_qs, u"a.txt"_qs}
                                                << u"cindral_ruzeva102: --words goes with --spell."_qs;
    QTest::newRow("spelling without a language") << QStringList{u"--check"_qs, u"--spell="_qs, u"a.txt"_qs}
        << u"cindral_ruzeva102: --spell needs the language of an installed dictionary, as en_US."_qs;
}

void tst_CheckCommand::refusesBadLimits()
{
    QFETCH(QStringList, arguments);
    const Run result = run(arguments);
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    // Only the first line of standard error is compared; any lines after it are not checked.
    QTEST(result.err.split(u'\n').first(), "error");
}

QString tst_CheckCommand::write(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_files.filePath(name);
    QFile file(path);
    // qFatal rather than QVERIFY, so a failure stops everything even when called from inside a
    // loop.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The run over several files, in process: each file's problems, then the summary.
void tst_CheckCommand::summary_data()
{
    QTest::addColumn<QStringList>("files"); // name=contents, or name alone for a missing file
    QTest::addColumn<int>("exitCode");
    // FOLDER is replaced by the files folder, because here the paths are absolute and are printed
    // as given.
    QTest::addColumn<QStringList>("lines"); // with FOLDER for the folder of the files

    QTest::newRow("clean") << QStringList{u"a.txt=K = { Hi}\r\n"_qs} << 0
                           << QStringList{u"No problems in 1 file."_qs};
    QTest::newRow("problems") << QStringList{u"a.txt=K = { EMPTY}\r\nL = { x }\r\n"_qs, u"b.txt=M = { ok}\r\n"_qs}
                              << 1
                              << QStringList{u"FOLDER/a.txt:1: K: the text is still \"EMPTY\""_qs,
                                             u"FOLDER/a.txt:2: L: the text ends with a space"_qs,
                                             u"2 problems in 1 file of 2 checked."_qs};
    // The exit code is 2 although a problem was found; the summary counts the file that was
    // checked and the unreadable one apart.
    QTest::newRow("unreadable wins") << QStringList{u"a.txt=K = { EMPTY}\r\n"_qs, u"missing.txt"_qs} << 2
                                     << QStringList{u"FOLDER/a.txt:1: K: the text is still \"EMPTY\""_qs,
                                                    u"FOLDER/missing.txt: cannot be read: No such file or directory"_qs,
                                                    u"1 problem in 1 file of 1 checked; 1 file could not be read."_qs};
}

void tst_CheckCommand::summary()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, lines);
    QStringList paths;
    for (const QString &file : files) {
        const qsizetype equals = file.indexOf(u'=');
        if (equals < 0)
            paths << m_files.filePath(file);
        else
            paths << write(file.first(equals), file.sliced(equals + 1).toLatin1());
    }
    QString output;
    QTextStream out(&output);
    // Runs the check in this process with the default options, writing into `output`; its return
    // value is the exit code.
    QTEST(RunSpeechCheck(paths, {}, out), "exitCode");
    lines.replaceInStrings(u"FOLDER"_qs, m_files.path());
    QCOMPARE(output, lines.join(u'\n') + u'\n');
}

void tst_CheckCommand::checksSpelling_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("lines"); // standard output, or the first line of standard error

    // The keys contain GANDOR but are never spell-checked; only the texts are, and two words take
    // the plural wording.
    QTest::newRow("misspelt words, keys never") << QStringList{u"--spell"_qs, u"en_US"_qs} << 1
        << QStringList{u"s.txt:2: A1_GANDOR_GREET__GOOD_F: misspelt words? \"Teh\", \"Gandor\""_qs,
                       u"s.txt:3: A2_GANDOR_GREET__GOOD_F: a misspelt word? \"Ilvenor\""_qs,
                       u"2 problems in 1 file of 1 checked."_qs};
    // The word list adds Gandor and Ilvenor, which leaves only "Teh".
    QTest::newRow("with the word list") << QStringList{u"--spell=en_US"_qs, u"--words"_qs, u"words.txt"_qs} << 1
        << QStringList{u"s.txt:2: A1_GANDOR_GREET__GOOD_F: a misspelt word? \"Teh\""_qs,
                       u"1 problem in 1 file of 1 checked."_qs};
    QTest::newRow("without spelling") << QStringList{} << 0 << QStringList{u"No problems in 1 file."_qs};
    QTest::newRow("no such word list") << QStringList{u"--spell=en_US"_qs, u"--words=gone.txt"_qs} << 2
        << QStringList{u"cindral_ruzeva102: --words: the word list gone.txt cannot be read."_qs};
    // The list of installed dictionaries differs from machine to machine, so only the start of the
    // message is expected.
    QTest::newRow("no such dictionary") << QStringList{u"--spell=xx_XX"_qs} << 2
        << QStringList{u"cindral_ruzeva102: --spell: there is no dictionary \"xx_XX\" in /usr/share/hunspell; "
                       "installed: "_qs};
}

void tst_CheckCommand::checksSpelling()
{
    QFETCH(QStringList, options);
    QFETCH(QStringList, lines);
    // The rows rely on the en_US dictionary in the folder that the error message names.
    if (!QFile::exists(u"/usr/share/hunspell/en_US.dic"_qs))
        QSKIP("the default dictionary is not installed (Debian: hunspell-en-us)");
    // Record A0 holds only correctly spelt words; records A1 and A2 hold the misspellings.
    writeFile(u"s.txt"_qs, "A0_GANDOR_GREET__GOOD_F = { Well met, traveler.}\r\n"
                           "A1_GANDOR_GREET__GOOD_F = { Teh road to Gandor\\nis closed.}\r\n"
                           "A2_GANDOR_GREET__GOOD_F = { Ilvenor waits.}\r\n");
    writeFile(u"words.txt"_qs, "Gandor\nIlvenor\n");
    const Run result = run(QStringList{u"--check"_qs} << options << u"s.txt"_qs);
    QTEST(result.exitCode, "exitCode");
    // On exit code 2 the program reports the error on standard error and writes nothing on
    // standard output.
    if (result.exitCode == 2) {
        QCOMPARE(result.out, QString());
        QVERIFY2(result.err.startsWith(lines.first()), qPrintable(result.err));
    } else {
        QCOMPARE(result.out, lines.join(u'\n') + u'\n');
        QCOMPARE(result.err, QString());
    }
}

QTEST_GUILESS_MAIN(tst_CheckCommand)
#include "tst_checkcommand.moc"
