#include "recovery.h"

#include "forms.h"
#include "frmselect.h"
#include "frmwho.h"
#include "speechfile.h"
#include "speechreader.h"
#include "uiservices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

RecoveryKeeper::RecoveryKeeper(const QString &path, QObject *parent)
    : QObject(parent), m_path(path)
{
    m_writer.setMaxThreadCount(1);
    m_timer.setInterval(2000);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryKeeper::checkNow);
}

RecoveryKeeper::~RecoveryKeeper()
{
    m_writer.waitForDone();
}

QString RecoveryKeeper::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + u"/unsaved-speech-records.txt"_qs;
}

void RecoveryKeeper::start()
{
    m_timer.start();
}

void RecoveryKeeper::checkNow()
{
    if (!Forms::editorExists() || Forms::programEnded())
        return;
    frmSelect *editor = Forms::editor();
    if (!editor->hasUnsavedRecords()) {
        if (m_haveCopy)
            discard();
        return;
    }
    const records::SpeechDictionary &store = editor->mMyDictionary();
    if (m_haveCopy && store.revision() == m_seenRevision)
        return;
    // A write still under way is followed by the next tick's.
    if (m_writer.activeThreadCount() > 0)
        return;

    m_seenRevision = store.revision();
    m_haveCopy = true;
    // The copy shares the texts with the store; it costs one pass over the records.
    m_writer.start([snapshot = store, path = m_path] {
        QDir().mkpath(QFileInfo(path).path());
        records::WriteSpeechFile(snapshot, path);
    });
}

void RecoveryKeeper::waitForWrites()
{
    m_writer.waitForDone();
}

void RecoveryKeeper::discard()
{
    m_writer.waitForDone();
    QFile::remove(m_path);
    m_haveCopy = false;
}

void RecoveryKeeper::finish()
{
    m_timer.stop();
    // A copy left by an earlier run that was not offered yet, or could not be
    // read, belongs to that run: only this run's own copy goes.
    if (m_haveCopy)
        discard();
}

void RecoveryKeeper::offerRecovery()
{
    if (!QFile::exists(m_path))
        return;
    const records::ReadResult copy = records::ReadSpeechFile(m_path);
    // A copy that cannot be read is left alone rather than thrown away.
    if (!copy.ok() || copy.records.empty())
        return;

    const QString question = u"Recover %1 speech records from the last run that did not end normally?"_qs
                                 .arg(copy.records.size());
    if (uiServices().askYesNo(QApplication::activeWindow(), question) != UiServices::Answer::Yes) {
        discard();
        return;
    }

    frmSelect *editor = Forms::editor();
    records::SpeechDictionary &store = editor->mMyDictionary();
    for (const auto &[key, text] : copy.records)
        store.SetItem(key, text);
    editor->ListKeys();
    editor->ListItems();
    m_haveCopy = true;
    m_seenRevision = store.revision();
    Forms::hide(Forms::who());
    Forms::show(editor);
}
