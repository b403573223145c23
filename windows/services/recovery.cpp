#include "windows/services/recovery.h"

#include "document/speechdocument.h"
#include "records/nodekeys.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmwho.h"
#include "windows/services/uiservices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTextDocument>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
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
      m_path(QDir(folder).filePath(u"journal-%1.journal"_qs
                                       .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))),
      m_lock(std::make_unique<QLockFile>(lockPathOf(m_path)))
{
    m_writer.setMaxThreadCount(1);
    m_soon.setSingleShot(true);
    m_soon.setInterval(300);
    connect(&m_soon, &QTimer::timeout, this, &RecoveryKeeper::checkNow);
}

RecoveryKeeper::~RecoveryKeeper()
{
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
    // The records and the character are the document's; the windows made so
    // far are watched now, the others at the first change after they are made.
    const SpeechDocument *document = Forms::document();
    for (auto rowsChanged : {&SpeechDocument::rowsInserted, &SpeechDocument::rowsRemoved})
        connect(document, rowsChanged, this, &RecoveryKeeper::changed);
    connect(document, &SpeechDocument::textChanged, this, &RecoveryKeeper::changed);
    connect(document, &SpeechDocument::allReplaced, this, &RecoveryKeeper::changed);
    connect(document, &SpeechDocument::profileChanged, this, &RecoveryKeeper::changed);
    connect(document, &SpeechDocument::saved, this, [this] {
        // A save settles the value box too, until it is edited again.
        m_valueUnsaved = false;
        checkNow();
    });
    attachToWindows();
}

void RecoveryKeeper::attachToWindows()
{
    if (!m_editorAttached && Forms::editorExists()) {
        m_editorAttached = true;
        frmSelect *editor = Forms::editor();
        if (QPlainTextEdit *box = valueBox(editor)) {
            // Text typed before the keeper first saw the box is unsaved too.
            m_valueUnsaved = !box->document()->isEmpty();
            connect(box->document(), &QTextDocument::contentsChanged, this, [this] {
                ++m_valueChanges;
                m_valueUnsaved = true;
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
    const frmSelect *editor = Forms::editor();
    if (Forms::document()->hasUnsavedRecords())
        return true;
    const QPlainTextEdit *box = valueBox(editor);
    return m_valueUnsaved && box && !box->document()->isEmpty();
}

RecoveryKeeper::Fingerprint RecoveryKeeper::fingerprint() const
{
    Fingerprint print;
    print.revision = Forms::document()->records().revision();
    print.valueChanges = m_valueChanges;
    print.small = captureSmallState();
    return print;
}

records::RecoveryState RecoveryKeeper::captureState()
{
    records::RecoveryState state = captureSmallState();
    if (Forms::editorExists()) {
        m_snapshot.take(Forms::document()->records(), state);
        state.editor->value = Forms::editor()->valueText();
    }
    return state;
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
        return;
    }
    if (!m_locked) {
        reportProblem(m_lockProblem);
        return;
    }
    const Fingerprint now = fingerprint();
    if (m_haveJournal && m_written && *m_written == now)
        return;
    if (m_writing) {
        m_checkAfterWrite = true;
        return;
    }

    m_writing = true;
    m_haveJournal = true;
    m_written = now;
    m_writer.start([this, state = captureState(), path = m_path] {
        const records::JournalWriteResult result = records::WriteJournal(state, path);
        QMetaObject::invokeMethod(this, [this, result] { writeFinished(result); }, Qt::QueuedConnection);
    });
}

void RecoveryKeeper::writeFinished(const records::JournalWriteResult &result)
{
    m_writing = false;
    // A failed write is tried again at the next change, not at every look.
    if (!result.ok())
        reportProblem(result.reason);
    emit journalWritten(result.ok());
    if (m_checkAfterWrite) {
        m_checkAfterWrite = false;
        checkNow();
    }
}

void RecoveryKeeper::reportProblem(const QString &reason)
{
    if (m_reported)
        return;
    m_reported = true;
    UserMessage(u"Unsaved work cannot be kept for recovery in %1: %2. Editing goes on; save your records to keep them."_qs
                    .arg(QDir::toNativeSeparators(m_path), reason));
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
    if (!m_locked)
        return false;
    const Fingerprint now = fingerprint();
    const records::JournalWriteResult result = records::WriteJournal(captureState(), m_path);
    m_haveJournal = true;
    if (result.ok())
        m_written = now;
    else
        m_written.reset();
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
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::commitDataRequest, this, [this] { flush(); });
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (!Forms::programEnded())
                flush();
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

void RecoveryKeeper::onTerminationSignal(int signal)
{
    flush();
    // Not a normal end: the journal stays for the next start.
    exitWhenLoopRuns(128 + signal);
}

void RecoveryKeeper::offerRecovery()
{
    QDir folder(m_folder);
    // Oldest first, so the runs come back in the order they happened.
    const QFileInfoList journals =
        folder.entryInfoList({JournalPattern}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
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
        stale.setStaleLockTime(0);
        if (stale.tryLock(0))
            stale.unlock();
    }
}

void RecoveryKeeper::offerJournal(const QString &path)
{
    // The lock is taken only when its owner is gone; holding it while the
    // question is up keeps another starting copy from offering the same journal.
    QLockFile lock(lockPathOf(path));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        return;

    const records::JournalReadResult read = records::ReadJournal(path);
    switch (read.status) {
    case records::JournalReadResult::Status::Read:
        break;
    case records::JournalReadResult::Status::Damaged: {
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

    if (!read.state.holdsWork()) {
        QFile::remove(path);
        return;
    }

    switch (uiServices().askChoice(QApplication::activeWindow(), recoveryQuestion(read.state.keys.size()),
                                   u"Recover"_qs, u"Discard"_qs, u"Later"_qs)) {
    case UiServices::Answer::Yes:
        applyRecoveredState(read.state);
        // The old journal goes only once this run's own one holds the work.
        if (flush())
            QFile::remove(path);
        break;
    case UiServices::Answer::No:
        QFile::remove(path);
        break;
    case UiServices::Answer::Cancel:
        break;
    }
}

void applyRecoveredState(const records::RecoveryState &state)
{
    frmSelect *editor = Forms::editor();
    SpeechDocument *document = Forms::document();
    // One undoable step: the records already here keep their places and take a
    // recovered text of the same key; the other recovered records follow them.
    const records::SpeechDictionary &store = document->records();
    SpeechDocument::Records merged;
    merged.reserve(std::size_t(store.Count() + state.keys.size()));
    QHash<QString, std::size_t> positions;
    for (int i = 0; i < store.Count(); ++i) {
        positions.insert(store.keyAt(i), merged.size());
        merged.emplace_back(store.keyAt(i), store.itemAt(i));
    }
    const qsizetype count = std::min(state.keys.size(), state.texts.size());
    for (qsizetype i = 0; i < count; ++i) {
        const auto at = positions.constFind(state.keys[i]);
        if (at != positions.cend()) {
            merged[*at].second = state.texts[i];
        } else {
            positions.insert(state.keys[i], merged.size());
            merged.emplace_back(state.keys[i], state.texts[i]);
        }
    }
    document->replaceAll(merged, u"Recover"_qs);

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
    if (state.editor)
        valueBox(editor)->setPlainText(state.editor->value);
    Forms::hide(Forms::who());
    Forms::show(editor);
}
