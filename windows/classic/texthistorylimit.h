#pragma once

#include <QObject>

class QPlainTextEdit;

// Keeps a text box's own undo history within a budget. The box's document
// keeps every text that was typed, pasted over or deleted, for undo; pasting a
// long text again and again would grow it without end. The history counts the
// characters that went in and out since it last started; once they pass the
// budget, the box keeps its text, caret, selection and scroll position, and
// its history starts afresh (the document's buffer with it). Ordinary typing
// stays far below the budget and undoes as usual.
class TextHistoryLimit final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextHistoryLimit)

public:
    // A history may always hold this many characters...
    static constexpr qsizetype MinChars = qsizetype(1) << 20;
    // ...or this many times the box's own text, when that is more.
    static constexpr qsizetype TextFactor = 3;

    explicit TextHistoryLimit(QPlainTextEdit *box);

    // Characters typed, pasted or deleted since the history last started.
    qsizetype heldChars() const { return m_heldChars; }
    qsizetype budget() const;

private:
    void contentsChanged(int position, int removed, int added);
    void startAfresh();

    QPlainTextEdit *m_box;
    qsizetype m_heldChars = 0;
    bool m_afreshQueued = false;
};
