#include "windows/services/recovery.h"

#include "document/speechdocument.h"
#include "records/nodekeys.h"
#include "records/recoverymerge.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmwho.h"
#include "windows/services/openfilemarks.h"
#include "windows/services/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTextDocument>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int SituationCount = int(records::SituationWords.size());
const QString JournalPattern = u"journal-*.journal"_qs;
const QString LockSuffix = u".lock"_qs;

QString labelText(const QWidget *form, const QString &name)
{
    const auto *label = form->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

// The character as a window shows it: the document's, or the labels'
// captions while no character is named.
records::ProfileLabels profileOf(const QWidget *form)
{
    const CharacterProfile &profile = Forms::document()->profile();
    if (profile.named)
        return {profile.name, profile.encounterType, profile.bossSuffix};
    return {labelText(form, u"lblName"_qs), labelText(form, u"lblEnc"_qs), labelText(form, u"lblBoss"_qs)};
}

QPlainTextEdit *valueBox(const frmSelect *editor)
{
    return editor->txtValue();
}

QLineEdit *lineEdit(const QWidget *form, const QString &name)
{
    return form->findChild<QLineEdit *>(name);
}

// The state without the records and the value text: cheap to take every second.
records::RecoveryState captureSmallState()
{
    records::RecoveryState state;
    if (Forms::addnodeExists()) {
        const frmAddnode *addnode = Forms::addnode();
        records::AddnodeFields fields;
        fields.profile = profileOf(addnode);
        fields.situation = -1;
        for (int index = 0; index < SituationCount; ++index) {
            if (const QRadioButton *button = addnode->Option1(index); button && button->isChecked()) {
                fields.situation = index;
                break;
            }
        }
        const auto *windowed = addnode->findChild<QCheckBox *>(u"chkWindowed"_qs);
        fields.windowed = windowed && windowed->isChecked();
        if (const QLineEdit *prefix = lineEdit(addnode, u"txtPrefix"_qs))
            fields.prefix = prefix->text();
        if (const QLineEdit *count = lineEdit(addnode, u"txtNumAdd"_qs))
            fields.count = count->text();
        state.addnode = fields;
    }
    if (Forms::editorExists()) {
        const frmSelect *editor = Forms::editor();
        const CharacterProfile &profile = Forms::document()->profile();
        state.editor = records::EditorFields{
            profileOf(editor), profile.prefixSet ? profile.prefix : labelText(editor, u"lblPrefix"_qs), {}};
    }
    state.characterNamed = Forms::characterNamed();
    return state;
}

QString lockPathOf(const QString &journal)
{
    return journal + LockSuffix;
}

QString newJournalPath(const QString &folder)
{
    return QDir(folder).filePath(u"journal-%1.journal"_qs.arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

// A running copy whose lock file went takes it again within a second, and
// keeps its journal touched meanwhile: a journal without a lock that changed
// this recently may belong to such a copy and is not taken for abandoned.
constexpr qint64 JournalTouchMs = 5000;
constexpr qint64 RecentlyWrittenMs = 3 * JournalTouchMs;

bool recentlyModified(const QString &path)
{
    const QFileInfo info(path);
    return info.lastModified().msecsTo(QDateTime::currentDateTime()) < RecentlyWrittenMs;
}

// A journal left without its lock (its copy ended after a signal, or the
// author chose Later) is no longer being written: it is dated back out of the
// recent window, so that the next start does not take it for a live copy's.
void markNotBeingWritten(const QString &path)
{
    if (!recentlyModified(path))
        return;
    const qint64 past = QDateTime::currentMSecsSinceEpoch() - RecentlyWrittenMs - 1000;
    const struct timespec time = {time_t(past / 1000), long(past % 1000) * 1000000};
    const struct timespec times[2] = {time, time};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// A journal that fails its check is kept for a closer look, under a name that
// no copy of the program offers again.
QString setAside(const QString &path)
{
    QString target = path + u".damaged"_qs;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + u".%1.damaged"_qs.arg(n);
    return QFile::rename(path, target) ? target : QString();
}

QString recoveryQuestion(qsizetype records)
{
    if (records == 0)
        return u"Recover the unsaved text from a run that did not end normally?"_qs;
    if (records == 1)
        return u"Recover 1 speech record from a run that did not end normally?"_qs;
    return u"Recover %1 speech records from a run that did not end normally?"_qs.arg(records);
}

// The self-pipe: the handler only writes the signal's number; the event loop
// reads it and does the work.
int signalPipe[2] = {-1, -1};

extern "C" void onSignal(int signal)
{
    const int savedErrno = errno;
    const char number = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &number, 1);
    errno = savedErrno;
}

constexpr int EndSignals[] = {SIGTERM, SIGHUP};

// The keeper whose journal is written when the process ends through exit()
// in the middle of the run.
RecoveryKeeper *keeperAtExit = nullptr;

// An exit asked for before the event loop runs would be forgotten when it
// starts: it waits for the loop.
void exitWhenLoopRuns(int code)
{
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(code);
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), [code] { exitWhenLoopRuns(code); },
                                  Qt::QueuedConnection);
}

} // namespace

RecoveryKeeper::RecoveryKeeper(const QString &folder, QObject *parent)
    : QObject(parent),
      m_folder(folder),
      m_path(newJournalPath(folder)),
      m_lock(std::make_unique<QLockFile>(lockPathOf(m_path)))
{
    m_writer.setMaxThreadCount(1);
    m_soon.setSingleShot(true);
    m_soon.setInterval(300);
    connect(&m_soon, &QTimer::timeout, this, &RecoveryKeeper::checkNow);
    m_heartbeat.setInterval(1000);
    connect(&m_heartbeat, &QTimer::timeout, this, [this] {
        if (!m_haveJournal || Forms::programEnded())
            return;
        if (!m_locked || !keepLock())
            reportProblem(m_lockProblem);
        else
            touchJournal();
    });
}

RecoveryKeeper::~RecoveryKeeper()
{
    if (keeperAtExit == this)
        keeperAtExit = nullptr;
    m_writer.waitForDone();
    if (signalPipe[0] >= 0) {
        for (int signal : EndSignals)
            std::signal(signal, SIG_DFL);
    }
}

QString RecoveryKeeper::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void RecoveryKeeper::start()
{
    if (!QDir().mkpath(m_folder)) {
        m_lockProblem = u"the folder %1 cannot be made"_qs.arg(QDir::toNativeSeparators(m_folder));
    } else {
        // A lock of our own is never stale while we run.
        m_lock->setStaleLockTime(0);
        m_locked = m_lock->tryLock(0);
        if (!m_locked) {
            m_lockProblem = m_lock->error() == QLockFile::PermissionError
                                ? u"no permission to write in %1"_qs.arg(QDir::toNativeSeparators(m_folder))
                                : u"its lock file %1 cannot be made"_qs.arg(QDir::toNativeSeparators(lockPathOf(m_path)));
        }
    }
    m_started = true;
    m_heartbeat.start();
    // The records and the character are the document's; the windows made so
    // far are watched now, the others at the first change after they are made.
    const SpeechDocument *document = Forms::document();
    for (auto rowsChanged : {&SpeechDocument::rowsInserted, &SpeechDocument::rowsRemoved})
        connect(document, rowsChanged, this, &RecoveryKeeper::changed);
    connect(document, &SpeechDocument::textChanged, this, &RecoveryKeeper::changed);
    connect(document, &SpeechDocument::allReplaced, this, &RecoveryKeeper::changed);
    connect(document, &SpeechDocument::profileChanged, this, &RecoveryKeeper::changed);
    // A save removes the journal at once, unless a draft under Value keeps it.
    connect(document, &SpeechDocument::saved, this, &RecoveryKeeper::checkNow);
    attachToWindows();
}

void RecoveryKeeper::attachToWindows()
{
    if (!m_editorAttached && Forms::editorExists()) {
        m_editorAttached = true;
        frmSelect *editor = Forms::editor();
        if (QPlainTextEdit *box = valueBox(editor)) {
            connect(box->document(), &QTextDocument::contentsChanged, this, [this] {
                ++m_valueChanges;
                changed();
            });
        }
    }
    if (!m_addnodeAttached && Forms::addnodeExists()) {
        m_addnodeAttached = true;
        frmAddnode *addnode = Forms::addnode();
        for (int index = 0; index < SituationCount; ++index) {
            if (QRadioButton *button = addnode->Option1(index))
                connect(button, &QRadioButton::toggled, this, &RecoveryKeeper::changed);
        }
        if (auto *windowed = addnode->findChild<QCheckBox *>(u"chkWindowed"_qs))
            connect(windowed, &QCheckBox::toggled, this, &RecoveryKeeper::changed);
        for (const QString &name : {u"txtPrefix"_qs, u"txtNumAdd"_qs}) {
            if (QLineEdit *field = lineEdit(addnode, name))
                connect(field, &QLineEdit::textChanged, this, &RecoveryKeeper::changed);
        }
    }
}

void RecoveryKeeper::changed()
{
    if (!m_soon.isActive())
        m_soon.start();
}

bool RecoveryKeeper::worthKeeping() const
{
    if (!Forms::editorExists())
        return false;
    return Forms::document()->hasUnsavedRecords() || Forms::editor()->hasValueDraft();
}

RecoveryKeeper::Fingerprint RecoveryKeeper::fingerprint() const
{
    Fingerprint print;
    print.revision = Forms::document()->records().revision();
    print.valueChanges = m_valueChanges;
    print.small = captureSmallState();
    return print;
}

records::JournalUpdate RecoveryKeeper::takeUpdate()
{
    records::RecoveryState fields = captureSmallState();
    if (fields.editor)
        fields.editor->value = Forms::editor()->valueText();
    return m_log.update(Forms::document()->records(), std::move(fields));
}

void RecoveryKeeper::checkNow()
{
    m_soon.stop();
    // Nothing is kept before start() nor after the program ended.
    if (!m_started || Forms::programEnded())
        return;
    attachToWindows();
    if (!worthKeeping()) {
        if (m_haveJournal)
            removeJournal();
        // Nothing is left to lose: the journal is no longer behind.
        caughtUp();
        return;
    }
    if (!m_locked || !keepLock()) {
        reportProblem(m_lockProblem);
        return;
    }
    // Removed from outside (by another copy that took it for abandoned): written again.
    if (m_haveJournal && !m_writing && !QFileInfo::exists(m_path)) {
        m_written.reset();
        m_log.forget();
    }
    const Fingerprint now = fingerprint();
    if (m_haveJournal && m_written && *m_written == now) {
        touchJournal();
        return;
    }
    if (m_writing) {
        m_checkAfterWrite = true;
        return;
    }

    m_writing = true;
    m_haveJournal = true;
    m_written = now;
    m_touched.start();
    m_writer.start([this, update = takeUpdate(), path = m_path] {
        const records::JournalWriteResult result = m_log.write(update, path);
        QMetaObject::invokeMethod(this, [this, result] { writeFinished(result); }, Qt::QueuedConnection);
    });
}

bool RecoveryKeeper::keepLock()
{
    if (QFileInfo::exists(lockPathOf(m_path)))
        return true;
    // The lock file went while this copy runs: take it again before another
    // copy takes the journal for abandoned. The old lock finds nothing to remove.
    m_lock = std::make_unique<QLockFile>(lockPathOf(m_path));
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    // Another copy holds it now and may be offering the journal: this run
    // goes on in a journal of its own, written whole at once.
    m_writer.waitForDone();
    m_path = newJournalPath(m_folder);
    m_lock = std::make_unique<QLockFile>(lockPathOf(m_path));
    m_lock->setStaleLockTime(0);
    m_locked = m_lock->tryLock(0);
    m_haveJournal = false;
    m_written.reset();
    m_log.forget();
    if (!m_locked)
        m_lockProblem = u"its lock file %1 cannot be made"_qs.arg(QDir::toNativeSeparators(lockPathOf(m_path)));
    return m_locked;
}

void RecoveryKeeper::touchJournal()
{
    if (m_writing || !m_touched.isValid() || m_touched.elapsed() < JournalTouchMs)
        return;
    m_touched.start();
    ::utimensat(AT_FDCWD, QFile::encodeName(m_path).constData(), nullptr, 0);
}

void RecoveryKeeper::leaveJournal()
{
    // The lock goes with this copy.
    markNotBeingWritten(m_path);
    m_touched.invalidate();
}

void RecoveryKeeper::writeFinished(const records::JournalWriteResult &result)
{
    m_writing = false;
    // A failed write is tried again at the next change, not at every look.
    if (result.ok())
        caughtUp();
    else
        reportProblem(result.reason);
    emit journalWritten(result.ok());
    if (m_checkAfterWrite) {
        m_checkAfterWrite = false;
        checkNow();
    }
}

void RecoveryKeeper::reportProblem(const QString &reason)
{
    // A run of failures is told once; the notice stays until a write succeeds.
    if (m_behind)
        return;
    m_behind = true;
    const QString text =
        u"Unsaved work cannot be kept for recovery in %1: %2. Editing goes on; save your records to keep them."_qs
            .arg(QDir::toNativeSeparators(m_path), reason);
    showNotice(text);
    emit journalBehind(text);
}

void RecoveryKeeper::caughtUp()
{
    if (!m_behind)
        return;
    m_behind = false;
    hideNotice();
}

// The notice is a line under the editor's controls: a box popping up under
// the typing would take the keys meant for the text (a space dismissing it
// unread). The window grows by the line, so that no control is covered.
void RecoveryKeeper::showNotice(const QString &text)
{
    if (!Forms::editorExists())
        return;
    frmSelect *editor = Forms::editor();
    auto *notice = editor->findChild<QLabel *>(u"journalNotice"_qs);
    if (!notice) {
        notice = new QLabel(editor);
        notice->setObjectName(u"journalNotice"_qs);
        notice->setWordWrap(true);
        notice->setFocusPolicy(Qt::NoFocus);
        QStatusBar *bar = editor->statusBar();
        bar->setSizeGripEnabled(false);
        bar->addWidget(notice, 1);
        bar->hide();
    }
    notice->setText(text);
    notice->setToolTip(text);
    QStatusBar *bar = editor->statusBar();
    if (!bar->isHidden())
        return;
    // Laid out at once, the controls' area gives the line its room; the window
    // grows by that much to give it back.
    const int before = editor->centralWidget()->height();
    bar->show();
    editor->layout()->activate();
    m_noticeHeight = std::max(0, before - editor->centralWidget()->height());
    editor->resize(editor->width(), editor->height() + m_noticeHeight);
}

void RecoveryKeeper::hideNotice()
{
    if (!Forms::editorExists())
        return;
    frmSelect *editor = Forms::editor();
    auto *notice = editor->findChild<QLabel *>(u"journalNotice"_qs);
    if (!notice || editor->statusBar()->isHidden())
        return;
    editor->statusBar()->hide();
    editor->resize(editor->width(), editor->height() - m_noticeHeight);
    m_noticeHeight = 0;
}

void RecoveryKeeper::waitForWrites()
{
    // A finished write may have a check waiting behind it, which starts the next one.
    while (m_writing) {
        m_writer.waitForDone();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
}

void RecoveryKeeper::removeJournal()
{
    m_writer.waitForDone();
    QFile::remove(m_path);
    m_haveJournal = false;
    m_written.reset();
    m_log.forget();
}

bool RecoveryKeeper::flush()
{
    m_soon.stop();
    m_writer.waitForDone();
    attachToWindows();
    if (!worthKeeping()) {
        if (m_haveJournal)
            removeJournal();
        return true;
    }
    if (!m_locked || !keepLock())
        return false;
    const Fingerprint now = fingerprint();
    const records::JournalWriteResult result = m_log.write(takeUpdate(), m_path);
    m_haveJournal = true;
    m_touched.start();
    if (result.ok()) {
        m_written = now;
        caughtUp();
    } else {
        m_written.reset();
    }
    return result.ok();
}

void RecoveryKeeper::finish()
{
    m_started = false;
    m_soon.stop();
    removeJournal();
    if (m_locked)
        m_lock->unlock();
    m_locked = false;
}

void RecoveryKeeper::keepJournalAtAbruptEnd()
{
    // Qt's X11 plugin ends the process through exit() when the display goes
    // away: no event loop runs any more, and the exit handlers are the last
    // moment at which the windows and the store still exist. The windows'
    // registry is made first, so that it is destroyed after this handler runs.
    if (!keeperAtExit) {
        Forms::programEnded();
        std::atexit(&RecoveryKeeper::writeJournalAtExit);
    }
    keeperAtExit = this;
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { flush(); });
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (!Forms::programEnded() && flush())
                leaveJournal();
        });
    }
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        signalPipe[0] = signalPipe[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char number = 0;
        if (::read(signalPipe[0], &number, 1) == 1)
            onTerminationSignal(number);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : EndSignals)
        ::sigaction(signal, &action, nullptr);
}

void RecoveryKeeper::writeJournalAtExit()
{
    if (keeperAtExit && QCoreApplication::instance() && !Forms::programEnded() && keeperAtExit->flush())
        keeperAtExit->leaveJournal();
}

void RecoveryKeeper::onTerminationSignal(int signal)
{
    if (flush())
        leaveJournal();
    // Not a normal end: the journal stays for the next start.
    exitWhenLoopRuns(128 + signal);
}

void RecoveryKeeper::offerRecovery()
{
    QDir folder(m_folder);
    // Oldest first, so the runs come back in the order they happened.
    // Everything under a journal's name, so that what is no journal (a link to
    // a device, a pipe, a huge file) is set aside with a word rather than hidden.
    const QFileInfoList journals =
        folder.entryInfoList({JournalPattern}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                             QDir::Time | QDir::Reversed);
    for (const QFileInfo &journal : journals) {
        if (journal.absoluteFilePath() != QFileInfo(m_path).absoluteFilePath())
            offerJournal(journal.absoluteFilePath());
    }
    // Locks left by copies that went before they had anything to keep.
    for (const QFileInfo &lock : folder.entryInfoList({JournalPattern + LockSuffix}, QDir::Files | QDir::Hidden)) {
        const QString journal = lock.absoluteFilePath().chopped(LockSuffix.size());
        if (lock.absoluteFilePath() == lockPathOf(m_path) || QFileInfo::exists(journal))
            continue;
        QLockFile stale(lock.absoluteFilePath());
        if (takeAbandonedLock(stale))
            stale.unlock();
    }
}

void RecoveryKeeper::offerJournal(const QString &path)
{
    // The lock is taken only when its owner is gone; holding it while the
    // question is up keeps another starting copy from offering the same journal.
    const bool lockMissing = !QFileInfo::exists(lockPathOf(path));
    QLockFile lock(lockPathOf(path));
    if (!takeAbandonedLock(lock))
        return;
    // Whatever stays of it stays without a lock once this look is over.
    const auto left = qScopeGuard([&path, lockMissing] {
        if (!lockMissing)
            markNotBeingWritten(path);
    });

    const records::JournalReadResult read = records::ReadJournal(path);
    switch (read.status) {
    case records::JournalReadResult::Status::Read:
        break;
    case records::JournalReadResult::Status::Damaged:
    case records::JournalReadResult::Status::NotAFile:
    case records::JournalReadResult::Status::TooLarge: {
        const QString aside = setAside(path);
        UserMessage(aside.isEmpty()
                        ? u"A recovery journal cannot be read (%1) and was left at %2."_qs
                              .arg(read.problem, QDir::toNativeSeparators(path))
                        : u"A recovery journal cannot be read (%1) and was set aside as %2."_qs
                              .arg(read.problem, QDir::toNativeSeparators(aside)));
        return;
    }
    case records::JournalReadResult::Status::NewerVersion:
    case records::JournalReadResult::Status::ReadFailed:
        // Left for a later version of the program, or for a later start.
        return;
    }

    // A copy whose lock file went may be writing it still.
    if (lockMissing && recentlyModified(path))
        return;
    if (!read.state.holdsWork()) {
        QFile::remove(path);
        return;
    }

    switch (uiServices().askChoice(QApplication::activeWindow(), recoveryQuestion(read.state.keys.size()),
                                   u"Recover"_qs, u"Discard"_qs, u"Later"_qs)) {
    case UiServices::Answer::Yes: {
        const RecoveryOutcome outcome = applyRecoveredState(read.state, QDir::toNativeSeparators(path));
        if (!outcome.report.isEmpty())
            UserMessage(outcome.report);
        // The old journal goes only once this run's own one holds the work,
        // and only when all of it made it in.
        if (flush() && outcome.complete)
            QFile::remove(path);
        break;
    }
    case UiServices::Answer::No:
        QFile::remove(path);
        break;
    case UiServices::Answer::Cancel:
        break;
    }
}

namespace {

QString quoted(const QString &text)
{
    return u"\u201c"_qs + text + u"\u201d"_qs;
}

// What did not come back, in the author's words: each conflict with both
// texts, and how many records found no room.
QString describeLeftBehind(const records::MergeResult &merged, bool valueConflict, const QString &journalValue,
                           const QString &journal)
{
    QStringList lines;
    if (!merged.conflicts.empty()) {
        lines << u"These records are here with another text, which was kept; the recovered text stays in %1:"_qs.arg(
            journal);
        // A long list is cut, so that the message still fits on the screen.
        constexpr std::size_t Shown = 12;
        for (std::size_t i = 0; i < std::min(Shown, merged.conflicts.size()); ++i) {
            const records::MergeConflict &conflict = merged.conflicts[i];
            lines << u"%1: kept %2, recovered %3"_qs.arg(conflict.key, quoted(conflict.keptText),
                                                       quoted(conflict.journalText));
        }
        if (merged.conflicts.size() > Shown)
            lines << u"and %1 more"_qs.arg(merged.conflicts.size() - Shown);
    }
    for (const records::MergeLeftover &leftover : merged.leftovers) {
        lines << u"%1 recovered records did not fit under the limit of %2 records and stay in %3."_qs.arg(
            QString::number(leftover.records), QString::number(records::SpeechDictionary::MaxRecords), leftover.journal);
    }
    if (valueConflict) {
        lines << u"The Value box kept its text; the recovered text stays in %1: %2"_qs.arg(journal,
                                                                                           quoted(journalValue));
    }
    return lines.join(u'\n');
}

} // namespace

RecoveryOutcome applyRecoveredState(const records::RecoveryState &state, const QString &journal)
{
    frmSelect *editor = Forms::editor();
    SpeechDocument *document = Forms::document();
    // One undoable step: the records already here keep their places and their
    // texts; the other recovered records follow them. A recovered text that
    // differs from one here, or a record with no room left, stays in the journal.
    const records::MergeResult merged =
        records::MergeRecoveredRecords(document->records(), {{journal, state.keys, state.texts}});
    if (merged.added > 0)
        document->replaceAll(merged.records, u"Recover"_qs);

    // The Value box is kept the same way: typed text here is never replaced.
    const QString here = editor->valueText();
    const QString recoveredValue = state.editor ? state.editor->value : QString();
    const bool valueConflict = !here.isEmpty() && !recoveredValue.isEmpty() && here != recoveredValue;
    RecoveryOutcome outcome;
    outcome.complete = merged.lostNothing() && !valueConflict;
    outcome.report = describeLeftBehind(merged, valueConflict, recoveredValue, journal);

    CharacterProfile profile = document->profile();
    const std::optional<records::ProfileLabels> labels =
        state.editor ? std::optional(state.editor->profile)
                     : state.addnode ? std::optional(state.addnode->profile) : std::nullopt;
    if (labels) {
        profile.name = labels->name;
        profile.encounterType = labels->encounter;
        profile.bossSuffix = labels->boss;
    }
    profile.named = profile.named || state.characterNamed;
    if (state.editor) {
        profile.prefix = state.editor->prefix;
        profile.prefixSet = true;
    }
    document->setProfile(profile);

    if (state.addnode) {
        frmAddnode *addnode = Forms::addnode();
        const int situation = state.addnode->situation;
        if (situation >= 0 && situation < SituationCount) {
            addnode->Option1(situation)->setChecked(true);
        } else {
            for (int index = 0; index < SituationCount; ++index) {
                QRadioButton *button = addnode->Option1(index);
                button->setAutoExclusive(false);
                button->setChecked(false);
                button->setAutoExclusive(true);
            }
        }
        if (auto *windowed = addnode->findChild<QCheckBox *>(u"chkWindowed"_qs))
            windowed->setChecked(state.addnode->windowed);
        if (QLineEdit *prefix = lineEdit(addnode, u"txtPrefix"_qs))
            prefix->setText(state.addnode->prefix);
        if (QLineEdit *count = lineEdit(addnode, u"txtNumAdd"_qs))
            count->setText(state.addnode->count);
    }
    if (state.editor) {
        QPlainTextEdit *box = valueBox(editor);
        if (box && here.isEmpty())
            box->setPlainText(state.editor->value);
    }
    Forms::hide(Forms::who());
    Forms::show(editor);
    return outcome;
}
