#include "windows/classic/texthistorylimit.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

TextHistoryLimit::TextHistoryLimit(QPlainTextEdit *box) : QObject(box), m_box(box)
{
    connect(box->document(), &QTextDocument::contentsChange, this, &TextHistoryLimit::contentsChanged);
}

qsizetype TextHistoryLimit::budget() const
{
    return std::max(MinChars, TextFactor * m_box->document()->characterCount());
}

void TextHistoryLimit::contentsChanged(int, int removed, int added)
{
    const QTextDocument *document = m_box->document();
    // Replacing the whole text from code (setPlainText) leaves no history.
    if (!document->isUndoAvailable() && !document->isRedoAvailable()) {
        m_heldChars = 0;
        return;
    }
    m_heldChars += qsizetype(removed) + qsizetype(added);
    if (m_heldChars <= budget() || m_afreshQueued)
        return;
    // After the edit has run to its end: the box is still inside it here.
    m_afreshQueued = true;
    QMetaObject::invokeMethod(this, &TextHistoryLimit::startAfresh, Qt::QueuedConnection);
}

void TextHistoryLimit::startAfresh()
{
    m_afreshQueued = false;
    if (m_heldChars <= budget())
        return;
    QTextDocument *document = m_box->document();
    const QTextCursor cursor = m_box->textCursor();
    const int anchor = cursor.anchor();
    const int position = cursor.position();
    const int vertical = m_box->verticalScrollBar()->value();
    const int horizontal = m_box->horizontalScrollBar()->value();

    // The raw text, so that no character changes on the way (a non-breaking
    // space would become a blank in toPlainText()); a new document buffer
    // holds only the text itself.
    document->setPlainText(document->toRawText());
    m_heldChars = 0;

    QTextCursor restored(document);
    restored.setPosition(anchor);
    restored.setPosition(position, QTextCursor::KeepAnchor);
    m_box->setTextCursor(restored);
    m_box->verticalScrollBar()->setValue(vertical);
    m_box->horizontalScrollBar()->setValue(horizontal);
}
