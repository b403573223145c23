/*
 * A non-modal search-and-replace dialog over the editor's record texts, built on the records
 * library. Find Next asks FindInTexts for the next occurrence from the selected record and selects
 * its record. Replace swaps the remembered occurrence through ReplaceAtSpot and then finds the
 * next. Replace All runs ReplaceInTexts over the whole store. The steps share m_found and
 * m_resumeAt: the last occurrence found and the offset where the search goes on, which a change of
 * the search text or options clears. Every change of a text goes through the document's setTexts,
 * so each click is one named undo step.
 */
#include "windows/tools/frmreplace.h"

#include "document/speechdocument.h"
#include "windows/forms/frmselect.h"
#include "windows/services/uiservices.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Puts the count before the singular or plural word: 1 with "text" gives "1 text", 3 gives "3
// texts", and 0 takes the plural, "0 texts".
QString counted(int count, const QString &one, const QString &many)
{
    return count == 1 ? u"1 "_qs + one : u"%1 "_qs.arg(count) + many;
}

// A message box lists this many keys at most; the rest are counted.
constexpr qsizetype NamedKeys = 12;

QString namedKeys(const QStringList &keys)
{
    // With 15 keys, the first 12 are joined by commas and " and 3 more" follows. A list of 12 keys
    // or fewer is named in full, since mid gives back the whole of a shorter list.
    QString named = keys.mid(0, NamedKeys).join(u", "_qs);
    if (keys.size() > NamedKeys)
        named += u" and %1 more"_qs.arg(keys.size() - NamedKeys);
    return named;
}

} // namespace

frmReplace::frmReplace(frmSelect *editor) : QDialog(editor), m_editor(editor)
{
    setObjectName(u"frmReplace"_qs);
    setWindowTitle(u"Replace"_qs);
    setModal(false);

    m_txtFindWhat = new QLineEdit(this);
    m_txtFindWhat->setObjectName(u"txtFindWhat"_qs);
    m_txtReplaceWith = new QLineEdit(this);
    m_txtReplaceWith->setObjectName(u"txtReplaceWith"_qs);
    auto *lblFindWhat = new QLabel(u"Find what:"_qs, this);
    lblFindWhat->setObjectName(u"lblFindWhat"_qs);
    lblFindWhat->setBuddy(m_txtFindWhat);
    auto *lblReplaceWith = new QLabel(u"Replace with:"_qs, this);
    lblReplaceWith->setObjectName(u"lblReplaceWith"_qs);
    lblReplaceWith->setBuddy(m_txtReplaceWith);
    m_chkMatchCase = new QCheckBox(u"Match case"_qs, this);
    m_chkMatchCase->setObjectName(u"chkMatchCase"_qs);
    m_chkWholeWords = new QCheckBox(u"Whole words"_qs, this);
    m_chkWholeWords->setObjectName(u"chkWholeWords"_qs);
    const auto button = [this](const char *name, const QString &caption) {
        auto *made = new QPushButton(caption, this);
        made->setObjectName(QString::fromLatin1(name));
        return made;
    };
    QPushButton *cmdFindNext = button("cmdFindNext", u"Find Next"_qs);
    QPushButton *cmdReplace = button("cmdReplace", u"Replace"_qs);
    QPushButton *cmdReplaceAll = button("cmdReplaceAll", u"Replace All"_qs);
    QPushButton *cmdClose = button("cmdClose", u"Close"_qs);
    // Return in either field replaces all.
    cmdReplaceAll->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblFindWhat, 0, 0);
    layout->addWidget(m_txtFindWhat, 0, 1);
    layout->addWidget(lblReplaceWith, 1, 0);
    layout->addWidget(m_txtReplaceWith, 1, 1);
    layout->addWidget(m_chkMatchCase, 2, 0, 1, 2);
    layout->addWidget(m_chkWholeWords, 3, 0, 1, 2);
    layout->addWidget(cmdFindNext, 0, 2);
    layout->addWidget(cmdReplace, 1, 2);
    layout->addWidget(cmdReplaceAll, 2, 2);
    layout->addWidget(cmdClose, 3, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(4, 1);
    setTabOrder(m_txtFindWhat, m_txtReplaceWith);
    setTabOrder(m_txtReplaceWith, m_chkMatchCase);
    setTabOrder(m_chkMatchCase, m_chkWholeWords);
    setTabOrder(m_chkWholeWords, cmdFindNext);
    setTabOrder(cmdFindNext, cmdReplace);
    setTabOrder(cmdReplace, cmdReplaceAll);
    setTabOrder(cmdReplaceAll, cmdClose);

    connect(cmdFindNext, &QPushButton::clicked, this, &frmReplace::findNext);
    connect(cmdReplace, &QPushButton::clicked, this, &frmReplace::replace);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &frmReplace::replaceAll);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    // Another search starts again at the selected record.
    const auto forget = [this] { m_found.reset(); };
    // Editing the replacement does not clear m_found, so Replace can still act on the occurrence
    // already found.
    connect(m_txtFindWhat, &QLineEdit::textChanged, this, forget);
    connect(m_chkMatchCase, &QCheckBox::toggled, this, forget);
    connect(m_chkWholeWords, &QCheckBox::toggled, this, forget);
    // Room for a sentence in either field at any font size.
    m_txtFindWhat->setMinimumWidth(m_txtFindWhat->fontMetrics().averageCharWidth() * 32);
}

void frmReplace::focusFindWhat()
{
    m_txtFindWhat->setFocus(Qt::ShortcutFocusReason);
    // Selecting the text lets the next search be typed over the last one.
    m_txtFindWhat->selectAll();
}

records::ReplaceOptions frmReplace::options() const
{
    return {m_chkMatchCase->isChecked(), m_chkWholeWords->isChecked()};
}

void frmReplace::tell(const QString &text)
{
    // The message box takes the focus, so the focused widget is kept first and given the focus
    // back after the dialog is activated again. With nothing focused, only the window is
    // activated.
    QWidget *focus = focusWidget();
    UserMessage(text);
    activateWindow();
    if (focus)
        focus->setFocus();
}

void frmReplace::findNext()
{
    const QString what = m_txtFindWhat->text();
    // An empty search does nothing, not even a message, and leaves m_found as it was.
    if (what.isEmpty())
        return;
    const int selected = m_editor->selectedKeyRow();
    // Within the selected record after the last occurrence found there, else from its start.
    const qsizetype from = m_found && m_found->position == selected ? m_resumeAt : 0;
    m_found = records::FindInTexts(m_editor->mMyDictionary(), what, options(), selected, from);
    // After a miss m_found is empty, so the next Find Next starts at offset 0 of the selected
    // record.
    if (!m_found) {
        tell(u"No text holds \"%1\"."_qs.arg(what));
        return;
    }
    // The offset just past the match: a match at 10 of length 3 gives 13, where the next search
    // goes on while that record stays selected.
    m_resumeAt = m_found->start + m_found->length;
    // This moves the editor's selection, which the next search compares with m_found->position.
    m_editor->selectKeyRow(m_found->position);
}

void frmReplace::replace()
{
    const QString what = m_txtFindWhat->text();
    // Replaces only when the remembered occurrence lies in the record that is still selected.
    // Before any Find Next, or after another record was selected, this click only finds, so an
    // occurrence is shown before it is changed.
    if (m_found && m_found->position == m_editor->selectedKeyRow()) {
        const records::SpeechDictionary &store = m_editor->mMyDictionary();
        const int position = m_found->position;
        records::ReplaceOneResult result =
            records::ReplaceAtSpot(store.itemAt(position), *m_found, what, m_txtReplaceWith->text(), options());
        if (result.ok()) {
            // The resume offset comes from the result, not from the old match, because the
            // replacement changed the text's length.
            m_resumeAt = result.resumeAt;
            m_editor->document()->setTexts({{position, std::move(result.text)}}, u"Replace"_qs);
        } else if (result.status == records::ReplaceOneResult::Status::Unstorable) {
            tell(u"Not replaced in %1: Windows-1252 cannot store the text that the replacement would make."_qs
                     .arg(store.keyAt(position)));
        }
    }
    // Runs in every case, whether or not anything was replaced.
    findNext();
}

void frmReplace::replaceAll()
{
    const QString what = m_txtFindWhat->text();
    if (what.isEmpty())
        return;
    const records::SpeechDictionary &store = m_editor->mMyDictionary();
    records::ReplaceAllResult result = records::ReplaceInTexts(store, what, m_txtReplaceWith->text(), options());
    const int texts = result.textsChanged();
    const int occurrences = result.occurrences;
    // No changed and no refused text does not prove there is no match, so a search from row 0,
    // offset 0 decides whether to say that none was found.
    if (texts == 0 && result.refusedKeys.isEmpty()
        && !records::FindInTexts(store, what, options(), 0, 0)) {
        tell(u"No text holds \"%1\"."_qs.arg(what));
        return;
    }
    // The remembered occurrence is cleared because the texts it pointed into may have changed.
    m_found.reset();
    // Called even with an empty list of changes, as when matches exist but no text changed.
    m_editor->document()->setTexts(std::move(result.changes), u"Replace All"_qs);
    // For example, 5 occurrences in one text read "Replaced 5 occurrences in 1 text."
    QString said = u"Replaced %1 in %2."_qs.arg(counted(occurrences, u"occurrence"_qs, u"occurrences"_qs),
                                                counted(texts, u"text"_qs, u"texts"_qs));
    if (!result.refusedKeys.isEmpty()) {
        said += u"\n\nNot replaced in %1, which Windows-1252 could not store with the replacement: %2."_qs
                    .arg(counted(int(result.refusedKeys.size()), u"text"_qs, u"texts"_qs),
                         namedKeys(result.refusedKeys));
    }
    tell(said);
}
