// Opening a speech file from outside the editor's menu: named on the command
// line at start, or dropped on one of the working windows.

#include "guitest.h"

#include "document/speechdocument.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/services/filedrops.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace GuiTest;

// Each test gets windows opened by init and closed by cleanup, plus a temporary directory of its
// own. m_ui collects the messages and questions the windows put up and hands out queued answers,
// and the tests read it to see what the user would have been told.
class tst_OpenFile : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startWithFileShowsEditor();
    void startWithUnreadableFileStartsAsUsual_data();
    void startWithUnreadableFileStartsAsUsual();
    void addMoreAsksForCharacterFirst();
    void addMoreGoesOnOnceCharacterNamed();
    void dropOpensFile_data();
    void dropOpensFile();
    void dropOfTextOrSeveralFilesIsLeftAlone_data();
    void dropOfTextOrSeveralFilesIsLeftAlone();
    void dropAsksAboutUnsavedRecords();

private:
    QString speechFile(const QByteArray &bytes);
    QStringList keyRows() const;
    void startWithCharacter();
    // Drags `data` over `target` and drops it there; true when the drop was taken.
    static bool drop(QWidget *target, QMimeData *data);

    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every test. The windows are opened afresh, and assigning a new QTemporaryDir
// destroys the previous one, which by default removes it together with the files an earlier test
// wrote.
void tst_OpenFile::init()
{
    openWindows();
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_OpenFile::cleanup()
{
    closeWindows();
}

// Writes the bytes to speech.txt in this test's directory and returns its path. The name is fixed,
// so a second call in the same test overwrites the first file.
QString tst_OpenFile::speechFile(const QByteArray &bytes)
{
    const QString path = m_dir->filePath(u"speech.txt"_qs);
    writeFile(path, bytes);
    return path;
}

// Reads column 0 of the editor's key list model from the top, so the result shows the keys in the
// list's own order. An empty model gives an empty list.
QStringList tst_OpenFile::keyRows() const
{
    QStringList rows;
    const QAbstractItemModel *model = Forms::editor()->lstKeys()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data().toString();
    return rows;
}

// The ordinary start without a file: the character window must be exposed, and naming "bob" then
// pressing Done must bring up the add-node window, which several tests below take as their
// starting point.
void tst_OpenFile::startWithCharacter()
{
    Forms::start();
    frmWho *who = Forms::who();
    QVERIFY(QTest::qWaitForWindowExposed(who));
    who->txtName()->setText(u"bob"_qs);
    click(who->cmdDone());
    QVERIFY(Forms::addnode()->isVisible());
}

// Sends two synchronous events at the centre of the target, in its own coordinates. The drag-enter
// goes first as in a real drag, where a widget that refuses the enter never gets the drop; here a
// refused enter likewise returns false without sending any drop.
bool tst_OpenFile::drop(QWidget *target, QMimeData *data)
{
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
}

// The file holds two records with CRLF line ends. Opening it at start fills the key list in the
// file's order and leaves nothing unsaved, no message, and neither the character window nor the
// add-node window showing.
void tst_OpenFile::startWithFileShowsEditor()
{
    const QString path = speechFile("A0_BOB_GREET__GOOD_F = { Hello.}\r\nA1_BOB_GREET__GOOD_F = { EMPTY}\r\n");
    Forms::start(path);
    frmSelect *editor = Forms::editor();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    QCOMPARE(keyRows(), (QStringList{u"A0_BOB_GREET__GOOD_F"_qs, u"A1_BOB_GREET__GOOD_F"_qs}));
    // The splash does not cover the file's editor; its timer runs all the same.
    QVERIFY(!Forms::splash()->isVisible());
    QVERIFY(Forms::splash()->Timer1()->isActive());
    QVERIFY(!Forms::who()->isVisible());
    QVERIFY(!Forms::addnode()->isVisible());
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!Forms::document()->hasUnsavedRecords());
    // The next save starts at the opened file.
    QCOMPARE(editor->dlgTextFile().fileName(), path);
}

// The message column holds only the start of the expected text, because the test compares with
// startsWith and leaves the rest of the message unchecked.
void tst_OpenFile::startWithUnreadableFileStartsAsUsual_data()
{
    QTest::addColumn<QByteArray>("bytes"); // empty: no such file
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << QByteArray() << u"The speech file could not be opened: "_qs;
    QTest::newRow("not a speech file") << QByteArray("just some notes\r\n")
                                       << u"The file is not a speech file: line 1: "_qs;
}

void tst_OpenFile::startWithUnreadableFileStartsAsUsual()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // An empty byte array leaves missing.txt unwritten, so the path names a file that does not
    // exist in the fresh directory.
    const QString path = bytes.isEmpty() ? m_dir->filePath(u"missing.txt"_qs) : speechFile(bytes);
    Forms::start(path);
    // Exactly one message must appear, and then the start goes on as it does without a file:
    // character window exposed, splash visible, editor hidden with no keys.
    QCOMPARE(m_ui->messages.size(), 1);
    QVERIFY2(m_ui->messages.first().startsWith(message), qPrintable(m_ui->messages.first()));
    QVERIFY(QTest::qWaitForWindowExposed(Forms::who()));
    QVERIFY(Forms::splash()->isVisible());
    QVERIFY(!Forms::editor()->isVisible());
    QVERIFY(keyRows().isEmpty());
}

// Records opened at start name no character: the add-node labels still hold
// their placeholders, so Add More asks for a character instead of making keys from them.
void tst_OpenFile::addMoreAsksForCharacterFirst()
{
    Forms::start(speechFile("K = { x}\r\n"));
    frmSelect *editor = Forms::editor();
    QVERIFY(QTest::qWaitForWindowExposed(editor));
    // With the record that names no character, Add More hides the editor and brings up the
    // character window, not the add-node window.
    click(editor->findChild<QPushButton *>(u"cmdAddEm"_qs));
    QVERIFY(!editor->isVisible());
    QVERIFY(Forms::who()->isVisible());
    QVERIFY(!Forms::addnode()->isVisible());

    // Naming "ann" and pressing Done now leads to the add-node window, whose name label shows the
    // name in upper case.
    Forms::who()->txtName()->setText(u"ann"_qs);
    click(Forms::who()->cmdDone());
    QVERIFY(Forms::addnode()->isVisible());
    QCOMPARE(Forms::addnode()->lblName()->text(), u"ANN"_qs);
}

// Once a character has been named at start, Add It leads to the editor, and Add More from there
// goes straight back to the add-node window without asking for a character again.
void tst_OpenFile::addMoreGoesOnOnceCharacterNamed()
{
    startWithCharacter();
    frmAddnode *addnode = Forms::addnode();
    click(addnode->cmdAddit());
    frmSelect *editor = Forms::editor();
    QVERIFY(editor->isVisible());
    click(editor->findChild<QPushButton *>(u"cmdAddEm"_qs));
    QVERIFY(addnode->isVisible());
    QVERIFY(!Forms::who()->isVisible());
}

// Each row names the window by class name and, optionally, a control inside it found by object
// name.
void tst_OpenFile::dropOpensFile_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control"); // empty: the window itself
    QTest::newRow("character window") << u"frmWho"_qs << QString();
    QTest::newRow("character window, name box") << u"frmWho"_qs << u"txtName"_qs;
    QTest::newRow("add-node window") << u"frmAddnode"_qs << QString();
    QTest::newRow("add-node window, prefix box") << u"frmAddnode"_qs << u"txtPrefix"_qs;
    QTest::newRow("editor") << u"frmSelect"_qs << QString();
    QTest::newRow("editor, value box") << u"frmSelect"_qs << u"txtValue"_qs;
    QTest::newRow("editor, key list") << u"frmSelect"_qs << u"lstKeys"_qs;
}

void tst_OpenFile::dropOpensFile()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    const QString path = speechFile("K = { x}\r\nL = { y}\r\n");
    startWithCharacter();
    QWidget *form = window == u"frmWho"_qs ? static_cast<QWidget *>(Forms::who())
                  : window == u"frmAddnode"_qs ? static_cast<QWidget *>(Forms::addnode())
                                              : static_cast<QWidget *>(Forms::editor());
    Forms::handOverTo(form);
    QWidget *target = form;
    if (!control.isEmpty()) {
        target = form->findChild<QWidget *>(control);
        QVERIFY(target);
        // Text boxes and lists are scroll areas whose drag and drop events arrive on their
        // viewport, so the drop is sent there, as a real one would be.
        if (auto *box = qobject_cast<QAbstractScrollArea *>(target))
            target = box->viewport();
    }
    // Read before the drop, so the later comparison shows that the drop added nothing to the value
    // box.
    const QString typedBefore = Forms::editor()->txtValue()->toPlainText();

    // One local-file URL is the form a single dropped file takes. The data stays alive until the
    // delete at the end, after both events and the checks have used it.
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path)});
    QVERIFY(drop(target, data));
    // QTRY_COMPARE keeps processing events until the keys match or it times out, so the file may
    // be opened after the drop event has returned.
    QTRY_COMPARE(keyRows(), (QStringList{u"K"_qs, u"L"_qs}));
    QVERIFY(Forms::editor()->isVisible());
    QVERIFY(!Forms::who()->isVisible());
    QVERIFY(!Forms::addnode()->isVisible());
    // The file's address is not typed into the box it fell on.
    QCOMPARE(Forms::editor()->txtValue()->toPlainText(), typedBefore);
    QCOMPARE(Forms::who()->txtName()->text(), u"bob"_qs);
    delete data;
}

// Two rows: plain text with no URL, and two file URLs in the temporary directory that are never
// written.
void tst_OpenFile::dropOfTextOrSeveralFilesIsLeftAlone_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << QStringList() << u"hello"_qs;
    QTest::newRow("two files") << QStringList{u"a.txt"_qs, u"b.txt"_qs} << QString();
}

void tst_OpenFile::dropOfTextOrSeveralFilesIsLeftAlone()
{
    QFETCH(QStringList, files);
    QFETCH(QString, text);
    startWithCharacter();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(m_dir->filePath(file));
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (!text.isEmpty())
        data.setText(text);
    // Neither kind of data yields a dropped file, and the add-node window refuses the drop, stays
    // visible and shows no message.
    QVERIFY(!FileDrops::droppedFile(&data).size());
    QVERIFY(!drop(Forms::addnode(), &data));
    QVERIFY(Forms::addnode()->isVisible());
    QVERIFY(m_ui->messages.isEmpty());
}

// Add It leaves records unsaved, so each drop of a file asks a question first. An answer is queued
// before each drop and is taken when the question is asked.
void tst_OpenFile::dropAsksAboutUnsavedRecords()
{
    const QString path = speechFile("K = { x}\r\n");
    startWithCharacter();
    click(Forms::addnode()->cmdAddit());
    frmSelect *editor = Forms::editor();
    QVERIFY(Forms::document()->hasUnsavedRecords());
    const QStringList before = keyRows();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // Cancel: the question is asked once and the key list stays exactly as before.
    m_ui->answers.enqueue(UiServices::Answer::Cancel);
    QVERIFY(drop(editor, &data));
    QTRY_COMPARE(m_ui->questions, QStringList{u"Save the speech records before opening another file?"_qs});
    QCOMPARE(keyRows(), before);

    // No: the file is opened without saving and its single key K replaces the rows. The second
    // drop asked the same question again, which makes two.
    m_ui->answers.enqueue(UiServices::Answer::No);
    QVERIFY(drop(editor, &data));
    QTRY_COMPARE(keyRows(), QStringList{u"K"_qs});
    QCOMPARE(m_ui->questions.size(), 2);
}

QTEST_MAIN(tst_OpenFile)
#include "tst_openfile.moc"
