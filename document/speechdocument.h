#pragma once

#include "records/nodekeys.h"
#include "records/speechdictionary.h"
#include "records/textreplace.h"

#include <QObject>
#include <QString>

#include <utility>
#include <vector>

class QUndoStack;
class StoreCommand;

// The current character and the last batch's choices, as the windows show
// them in their labels: the character window's Done writes the character, the
// add-node window's OK the batch's prefix, situation and windowed mark. Until
// Done the character's labels keep their captions (`named` is false).
struct CharacterProfile
{
    QString name;
    QString bossSuffix;
    QString encounterType;
    bool named = false;
    QString prefix;
    bool prefixSet = false;
    QString situation;
    bool windowed = false;

    bool operator==(const CharacterProfile &) const = default;
};

// The records being edited: the one record store of the program, its undo
// history and its saved state. Every change goes through here, as a step that
// Undo takes back, and is told at row level, so that views follow a stored
// text or a removed record without being rebuilt. The store never holds more
// than MaxRecords records: this is the one place that keeps to it.
//
// The history holds at most HistoryLimit steps and about HistoryBudget
// characters of keys and texts. A new step that would pass the budget lets
// the earlier steps go; the newest step is always kept, however large, so
// that Open, Import, New and "Clear Database" can always be undone once.
class SpeechDocument final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SpeechDocument)

public:
    using Records = std::vector<std::pair<QString, QString>>;

    static constexpr int MaxRecords = records::SpeechDictionary::MaxRecords;
    static constexpr int HistoryLimit = 1000;
    static constexpr qsizetype HistoryBudget = qsizetype(16) << 20;

    explicit SpeechDocument(QObject *parent = nullptr);
    ~SpeechDocument() override;

    const records::SpeechDictionary &records() const { return m_store; }
    int count() const { return m_store.Count(); }

    // Changes, each one step for Undo. False when nothing changed: the key is
    // missing (store, remove) or the records are the same nothing (replace).
    bool storeText(const QString &key, const QString &text);
    bool removeRecord(const QString &key);
    // One batch of nodes, as records::AddNodeKeys makes it; a batch that adds
    // nothing is no step.
    records::AddNodesResult addNodeKeys(int count, const QString &name, const QString &bossSuffix,
                                        const QString &situation, const QString &encounterType,
                                        const QString &windowedMarker, const QString &prefix);
    // Every record replaced by `records`, in their order (a repeated key keeps
    // its first place and its last text), under the step's name `command`:
    // Open, Import, a recovery, "Clear Database" and New. Records beyond
    // MaxRecords are left out; returns how many.
    int replaceAll(const Records &records, const QString &command);
    // Several texts at once (Replace All), as one step under the name
    // `command`; each changed row is told as textChanged. False when there
    // are no changes.
    bool setTexts(std::vector<records::TextChange> changes, const QString &command);
    // True while such a step is done, undone or redone: a view that follows
    // one stored text leaves its selection alone for the many.
    bool settingTexts() const { return m_settingTexts; }

    // A text shown under `key` only for a moment, outside the history: the
    // editor's store without a selected key, while its message is up. The
    // store then gets back what it held, and no step or saved state moves.
    void holdTextForAMoment(const QString &key, const QString &text);
    void endHeldText();

    void undo();
    void redo();
    const QUndoStack *undoStack() const { return m_undoStack; }
    QUndoStack *undoStack() { return m_undoStack; }
    // Characters of keys and texts that the history keeps.
    qsizetype historyChars() const;

    // Records that changed since the last save or open; never for an empty store.
    bool hasUnsavedRecords() const;
    void markSaved();

    const CharacterProfile &profile() const { return m_profile; }
    void setProfile(const CharacterProfile &profile);

signals:
    void textChanged(int row);
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void allReplaced();
    // hasUnsavedRecords() changed: by a step, an undo or redo, or a save.
    void savedStateChanged();
    // The records were saved (or opened): what the user has is on disk.
    void saved();
    void profileChanged();

private:
    friend class StoreCommand;

    // The commands' changes: the store and the row-level signal together.
    void setTextAt(int row, const QString &text);
    void setTextsAt(const std::vector<records::TextChange> &changes);
    void insertAt(int row, const QString &key, const QString &text);
    void removeAt(int row);
    void appendKeys(const std::vector<QString> &keys, const QString &text);
    void removeLast(int rows);
    void exchangeAll(records::SpeechDictionary &other);

    void push(StoreCommand *command);

    records::SpeechDictionary m_store;
    QUndoStack *m_undoStack = nullptr;
    CharacterProfile m_profile;
    bool m_wasUnsaved = false;
    bool m_settingTexts = false;
    // The record under the held key before the held text: none, or its text.
    bool m_holding = false;
    bool m_heldWasPresent = false;
    QString m_heldKey;
    QString m_heldText;
};
