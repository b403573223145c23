#pragma once

// Helpers for the window tests: a desktop service that records and answers
// instead of opening boxes and dialogs, and input sent through the window, as a
// user's would be, so that the form behaviour sees it.

#include "document/speechdocument.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/services/uiservices.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QList>
#include <QQueue>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <memory>

class FakeUiServices final : public UiServices
{
public:
    FakeUiServices()
    {
        // What the windows keep (recent files, recovery copies) goes to a test folder, not the user's.
        QStandardPaths::setTestModeEnabled(true);
        setUiServices(this);
    }
    ~FakeUiServices() override { setUiServices(nullptr); }

    void message(QWidget *parent, const QString &text) override
    {
        messages << text;
        messageParents << parent;
        if (onMessage)
            onMessage(text);
    }

    Answer askYesNoCancel(QWidget *, const QString &text) override
    {
        questions << text;
        return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
    }

    std::optional<QString> saveFileName(QWidget *, const QString &title, const QString &initialPath,
                                        const QString &filter) override
    {
        dialogTitles << title;
        dialogInitialPaths << initialPath;
        dialogFilters << filter;
        if (savePaths.isEmpty())
            return std::nullopt;
        return savePaths.dequeue();
    }

    bool openUrl(const QUrl &url) override
    {
        urls << url;
        return true;
    }

    Answer askYesNo(QWidget *, const QString &text) override
    {
        questions << text;
        return answers.isEmpty() ? Answer::No : answers.dequeue();
    }

    // Records the question and its three captions; answers like askYesNoCancel.
    Answer askChoice(QWidget *, const QString &text, const QString &yesText, const QString &noText,
                     const QString &cancelText) override
    {
        questions << text;
        choiceButtons << QStringList{yesText, noText, cancelText};
        return answers.isEmpty() ? Answer::Cancel : answers.dequeue();
    }

    // Records the question and its two captions; answers like askYesNoCancel (No stays).
    Answer askGoOnOrStay(QWidget *, const QString &text, const QString &goOnText,
                         const QString &stayText) override
    {
        questions << text;
        choiceButtons << QStringList{goOnText, stayText};
        const Answer answer = answers.isEmpty() ? Answer::Cancel : answers.dequeue();
        return answer == Answer::No ? Answer::Cancel : answer;
    }

    std::optional<QString> openFileName(QWidget *, const QString &title, const QString &initialPath,
                                        const QString &filter) override
    {
        dialogTitles << title;
        dialogInitialPaths << initialPath;
        dialogFilters << filter;
        if (openPaths.isEmpty())
            return std::nullopt;
        return openPaths.dequeue();
    }

    std::optional<QString> askText(QWidget *, const QString &label, const QString &initialText) override
    {
        textLabels << label;
        textInitials << initialText;
        return texts.isEmpty() ? std::nullopt : texts.dequeue();
    }

    std::optional<std::vector<int>> reviewImport(QWidget *, const ImportReview &review) override
    {
        reviews << review;
        if (onReview)
            return onReview(review);
        return reviewAnswers.isEmpty() ? std::nullopt : reviewAnswers.dequeue();
    }

    QStringList messages;
    QList<QWidget *> messageParents;
    QStringList questions;
    QQueue<Answer> answers;
    // The captions of each askChoice question, in order.
    QList<QStringList> choiceButtons;
    // Each entry answers one save dialog: a path, or nullopt for Cancel.
    QQueue<std::optional<QString>> savePaths;
    QQueue<std::optional<QString>> openPaths;
    QStringList dialogTitles, dialogInitialPaths, dialogFilters;
    QList<QUrl> urls;
    // Each entry answers one text box: the text, or nullopt for Cancel.
    QQueue<std::optional<QString>> texts;
    QStringList textLabels, textInitials;
    std::function<void(const QString &)> onMessage;
    // The import reviews shown; each entry answers one: the ticked rows, or nullopt for Cancel.
    QList<ImportReview> reviews;
    QQueue<std::optional<std::vector<int>>> reviewAnswers;
    // When set, answers every review in place of reviewAnswers.
    std::function<std::optional<std::vector<int>>(const ImportReview &)> onReview;
};

namespace GuiTest {

inline QWindow *windowOf(QWidget *control)
{
    return control->window()->windowHandle();
}

inline QPoint inWindow(QWidget *control, QPoint local)
{
    return control->mapTo(control->window(), local);
}

// A click at the middle of a control (or at `local`), sent to its window.
inline void click(QWidget *control, QPoint local = {})
{
    // Check boxes and option buttons take clicks on their box and caption only.
    if (local.isNull() && (control->inherits("QCheckBox") || control->inherits("QRadioButton")))
        local = QPoint(8, control->height() / 2);
    if (local.isNull())
        local = control->rect().center();
    QTest::mouseClick(windowOf(control), Qt::LeftButton, {}, inWindow(control, local));
}

inline void clickRow(QAbstractItemView *view, int row)
{
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    const QPoint local = view->viewport()->mapTo(view, rect.center());
    QTest::mouseClick(windowOf(view), Qt::LeftButton, {}, inWindow(view, local));
}

// Hands a real modal widget of type T (a message box, a file dialog) to
// `answer` once it is up: the first one only, or every one that comes.
template<typename T>
class ModalAnswerer final
{
public:
    enum class Times { First, Every };

    explicit ModalAnswerer(std::function<void(T *)> answer, Times times = Times::First)
        : m_answer(std::move(answer))
    {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this, times] {
            auto *modal = qobject_cast<T *>(QApplication::activeModalWidget());
            if (!modal || !modal->isVisible())
                return;
            if (times == Times::First)
                m_poll.stop();
            answered = true;
            m_answer(modal);
        });
        m_poll.start();
    }

    bool answered = false;

private:
    std::function<void(T *)> m_answer;
    QTimer m_poll;
};

inline void key(QWidget *control, Qt::Key k, Qt::KeyboardModifiers modifiers = {})
{
    QTest::keyClick(windowOf(control), k, modifiers);
}

// Typed characters, any of them, as the keyboard would deliver them to the focus.
inline void type(QWidget *control, const QString &text)
{
    for (QChar c : text) {
        const Qt::Key key = c.unicode() < 0x80 && c.isPrint() ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Press, windowOf(control), key, QString(c), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, windowOf(control), key, QString(c), Qt::NoModifier);
    }
}

// Puts bytes into a file, making its folder; false when that fails.
inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Saves the editor's records with Ctrl+S, the save dialog answering `path`;
// the file's bytes afterwards, empty when there is no file.
inline QByteArray saveByCtrlS(FakeUiServices &ui, QWidget *editor, const QString &path)
{
    ui.savePaths.enqueue(path);
    key(editor, Qt::Key_S, Qt::ControlModifier);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The road to the add-node window that most window tests start with: the
// splash, then the character window's Done for `name`.
inline void startWithCharacter(const QString &name, int encounter = 0, bool boss = false)
{
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    QVERIFY(QTest::qWaitForWindowExposed(who));
    who->txtName()->setText(name);
    who->Option1(encounter)->setChecked(true);
    who->chkBoss()->setChecked(boss);
    click(who->cmdDone());
    QVERIFY(Forms::addnode()->isVisible());
}

// One batch through the add-node window, from the editor if that is where the user is.
inline void addBatch(const QString &prefix, const QString &count, int situation = 0, bool windowed = false)
{
    frmAddnode *addnode = Forms::addnode();
    if (!addnode->isVisible()) {
        Forms::hide(Forms::editor());
        Forms::show(addnode);
    }
    addnode->Option1(situation)->setChecked(true);
    addnode->chkWindowed()->setChecked(windowed);
    // Through the fields' focus, so that their leave rules see each value.
    click(addnode->txtPrefix());
    addnode->txtPrefix()->setText(prefix);
    click(addnode->txtNumAdd());
    addnode->txtNumAdd()->setText(count);
    click(addnode->cmdAddit());
}

// The editor shown with `records` as if opened from a file, and active.
inline frmSelect *editorWith(const QList<std::pair<QString, QString>> &records)
{
    frmSelect *editor = Forms::editor();
    Forms::document()->replaceAll({records.cbegin(), records.cend()}, u"Open"_qs);
    Forms::show(editor);
    if (!QTest::qWaitForWindowExposed(editor))
        qFatal("the editor was not shown");
    editor->activateWindow();
    return editor;
}

// The row selected in a list, or -1.
inline int selected(const QAbstractItemView *list)
{
    const QModelIndexList rows = list->selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// What every window test starts from and leaves behind: boxes and dialogs
// answered by FakeUiServices, and no window left open.
class WindowsTest
{
protected:
    void openWindows() { m_ui = std::make_unique<FakeUiServices>(); }

    // Takes every form down; a window that stays fails the test.
    void closeWindows()
    {
        Forms::reset();
        m_ui.reset();
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    std::unique_ptr<FakeUiServices> m_ui;
};

} // namespace GuiTest
