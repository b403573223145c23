// A save killed with SIGKILL at a random moment, many times over: the speech
// file is then always either the old content or the new one, complete, and no
// half-written or temporary file ever takes its name.

#include "bigstores.h"
#include "records/speechfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class tst_InterruptedSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedSaveLeavesOldOrNew();

private:
    QByteArray m_old;
    QByteArray m_new;
    qint64 m_saveMs = 0;
};

void tst_InterruptedSave::initTestCase()
{
    const records::EncodeResult oldBytes = records::EncodeSpeechFile(bigStore(0));
    const records::EncodeResult newBytes = records::EncodeSpeechFile(bigStore(1));
    QVERIFY(!oldBytes.unrepresentableKey && !newBytes.unrepresentableKey);
    m_old = oldBytes.bytes;
    m_new = newBytes.bytes;
    QVERIFY(m_old.size() > 4'000'000);
    QVERIFY(m_old != m_new);

    // How long one save takes here, to spread the kills over a few saves.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const records::SpeechDictionary store = bigStore(1);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(records::WriteSpeechFile(store, dir.filePath(u"speech.txt"_qs)).ok());
    m_saveMs = std::max<qint64>(timer.elapsed(), 1);
    qInfo("one save of %lld bytes takes %lld ms", qint64(m_new.size()), m_saveMs);
}

void tst_InterruptedSave::killedSaveLeavesOldOrNew()
{
    constexpr int Kills = 30;
    const quint32 seed = qEnvironmentVariableIsSet("CINDRAL_KILL_SEED")
            ? quint32(qEnvironmentVariableIntValue("CINDRAL_KILL_SEED"))
            : QRandomGenerator::system()->generate();
    qInfo("kill seed %u (set CINDRAL_KILL_SEED to repeat)", seed);
    QRandomGenerator random(seed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(u"speech.txt"_qs);
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(m_old), m_old.size());
    }

    int foundOld = 0;
    int foundNew = 0;
    int completedSaves = 0;
    int leftovers = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        QProcess saver;
        saver.start(QStringLiteral(SPEECHSAVER_PATH), {target, u"1000"_qs});
        QVERIFY2(saver.waitForStarted(), qPrintable(saver.errorString()));
        while (!saver.canReadLine())
            QVERIFY2(saver.waitForReadyRead(30000), "the saver never got ready");
        QCOMPARE(saver.readLine(), QByteArray("ready\n"));

        // Anywhere from before the first save to the middle of the third.
        const qint64 delayUs = random.bounded(qint64(1), m_saveMs * 2500);
        QThread::usleep(quint64(delayUs));
        saver.kill();
        QVERIFY(saver.waitForFinished(30000));
        QCOMPARE(saver.exitStatus(), QProcess::CrashExit);
        completedSaves += int(saver.readAllStandardOutput().count("saved "));

        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray found = file.readAll();
        if (found == m_old) {
            ++foundOld;
        } else {
            QVERIFY2(found == m_new, qPrintable(u"kill %1 after %2 us left %3 bytes that are neither"_qs
                                                        .arg(kill).arg(delayUs).arg(found.size())));
            ++foundNew;
        }

        // Killed between linking the finished file under a temporary name and
        // renaming it over the target, a save leaves that complete copy behind,
        // beside the target and never in its place.
        const QStringList entries = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(entries.contains(u"speech.txt"_qs));
        for (const QString &entry : entries) {
            if (entry == u"speech.txt"_qs)
                continue;
            QVERIFY2(entry.startsWith(u"speech.txt."_qs), qPrintable(entry));
            QFile leftover(dir.filePath(entry));
            QVERIFY(leftover.open(QIODevice::ReadOnly));
            const QByteArray copy = leftover.readAll();
            QVERIFY2(copy == m_old || copy == m_new, qPrintable(entry));
            QVERIFY(leftover.remove());
            ++leftovers;
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }
    qInfo("%d kills: the old content %d times, the new %d times; %d saves completed in between;"
          " %d complete copies left under a temporary name",
          Kills, foundOld, foundNew, completedSaves, leftovers);
    QCOMPARE(foundOld + foundNew, Kills);
}

QTEST_GUILESS_MAIN(tst_InterruptedSave)
#include "tst_interruptedsave.moc"
