#pragma once

#include "records/recoveryjournal.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class QLockFile;

// Keeps a recovery journal of this run's unsaved work in the application data
// folder, so that a run which does not end normally loses nothing.
//
// Each running copy owns one journal, journal-<id>.journal, through a lock
// file beside it; another copy never offers, overwrites or removes a journal
// whose lock is held by a live process. Changes of the records and the
// character are noticed through the document's signals, those of the add-node
// window's fields and the value box through the widgets' signals; within
// about a second a snapshot is taken on the user-interface thread and written
// atomically on a worker thread. A write that fails is told by a notice on the
// editor that takes no keys and stays until a write succeeds again. A save
// removes the journal unless text typed under Value is not stored yet (a
// draft), which keeps it; nothing left to lose and a normal end remove it too.
// At the next start the journals of copies that are gone are offered, one
// after the other: recover, discard, or decide at a later start.
class RecoveryKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecoveryKeeper)

public:
    explicit RecoveryKeeper(const QString &folder = defaultFolder(), QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    static QString defaultFolder();
    QString folder() const { return m_folder; }
    // This run's journal (it exists only while there is unsaved work).
    QString journalPath() const { return m_path; }

    // Takes this run's lock and starts watching the windows.
    void start();
    // SIGTERM, SIGHUP, the end of the desktop session and an exit() in the
    // middle of the run (the display went away) write the journal before the
    // program goes; after a signal the program exits, keeping it.
    void keepJournalAtAbruptEnd();
    // Offers the journals of copies that are gone, one after the other.
    void offerRecovery();
    // Looks at the windows now instead of within the next second; a write
    // that is due goes to the worker thread.
    void checkNow();
    // Waits until the journal on disk holds what the last look saw.
    void waitForWrites();
    // Writes the journal now, on this thread, when there is unsaved work.
    // False when it could not be written.
    bool flush();
    // The program ended normally: this run's journal goes.
    void finish();

signals:
    // A journal write ended (for tests: on the user-interface thread).
    void journalWritten(bool ok);
    // The journal fell behind (after a success, or at the first write): the
    // editor shows `notice` until a write succeeds or nothing is left to lose.
    void journalBehind(const QString &notice);

private:
    struct Fingerprint
    {
        quint64 revision = 0;
        quint64 valueChanges = 0;
        records::RecoveryState small; // the state without records and value text

        bool operator==(const Fingerprint &) const = default;
    };

    void attachToWindows();
    void changed();
    bool worthKeeping() const;
    Fingerprint fingerprint() const;
    records::JournalUpdate takeUpdate();
    void removeJournal();
    bool keepLock();
    void touchJournal();
    void leaveJournal();
    void writeFinished(const records::JournalWriteResult &result);
    void reportProblem(const QString &reason);
    void caughtUp();
    void showNotice(const QString &text);
    void hideNotice();
    void offerJournal(const QString &path);
    void onTerminationSignal(int signal);
    static void writeJournalAtExit();

    QString m_folder;
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_locked = false;
    QString m_lockProblem;
    QTimer m_soon;
    // Once a second while a journal is kept: its lock taken again if it went,
    // and the journal touched now and then, so that no other copy takes it
    // for abandoned while this one runs without changes.
    QTimer m_heartbeat;
    bool m_started = false;
    // The journal on disk: what changed is taken here and appended by m_writer,
    // so that a change costs its own size however large the store.
    records::JournalLog m_log;
    QThreadPool m_writer;
    bool m_writing = false;
    bool m_checkAfterWrite = false;
    bool m_haveJournal = false;
    std::optional<Fingerprint> m_written;
    quint64 m_valueChanges = 0;
    bool m_editorAttached = false;
    bool m_addnodeAttached = false;
    bool m_behind = false;
    int m_noticeHeight = 0;
    QElapsedTimer m_touched;
};

struct RecoveryOutcome
{
    bool complete = true; // everything in the journal is now in this run
    QString report;       // what stayed in the journal and why, for the author
};

// Puts a recovered state back: the records go into the store in one step
// (a record whose key is present keeps its text, the others are appended in
// the journal's order up to the limit), the labels and fields of the add-node
// and editor windows become what they were, and the editor is shown. A
// recovered text that differs from the one here (a record's, or the Value
// box's) and records with no room are left out and told in the outcome.
// `journal` names the journal for the author.
RecoveryOutcome applyRecoveredState(const records::RecoveryState &state, const QString &journal);
