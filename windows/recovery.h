#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

// Keeps a copy of unsaved records in the user's application data folder, so
// that a run which does not end normally loses nothing. Every two seconds it
// looks at the editor's store; when it changed and holds unsaved records, a
// snapshot is written as a speech file off the user-interface thread. A
// normal end of the program removes the copy: the user saved or declined.
class RecoveryKeeper final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecoveryKeeper)

public:
    explicit RecoveryKeeper(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~RecoveryKeeper() override;

    static QString defaultPath();
    QString path() const { return m_path; }

    // Starts watching the store.
    void start();
    // At start-up: when a copy from an earlier run exists, asks whether to take
    // its records back; yes puts them into the store as unsaved records and
    // shows the editor, no removes the copy.
    void offerRecovery();
    // Looks at the store now instead of at the next tick.
    void checkNow();
    // Waits until a copy being written is on disk.
    void waitForWrites();
    // The program ended normally: the copy that this run wrote or took back goes.
    void finish();

private:
    void discard();

    QString m_path;
    QTimer m_timer;
    QThreadPool m_writer;
    quint64 m_seenRevision = 0;
    bool m_haveCopy = false;
};
