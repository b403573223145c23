// Spelling in the windows, over a dictionary of a few words and a word list:
// misspelt words underlined in the value box, the records table's editor and
// the preview's check, the suggestions and "Add to Word List" of the context
// menu, the language setting, and the check naming the words.

#include "guitest.h"

#include "document/recordstablemodel.h"
#include "document/speechdocument.h"
#include "records/spelling.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmselect.h"
#include "windows/tools/frmcheck.h"
#include "windows/tools/frmpreview.h"
#include "windows/tools/frmrecordstable.h"
#include "windows/tools/spellingsupport.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

using namespace GuiTest;

// Windows, editorWith, click, type, writeFile and m_ui come from WindowsTest. Each test starts
// with cleared settings, fresh windows and a fresh word list holding one word, with "tiny" chosen
// and applied. cleanup clears the settings and applies them again, so the next test starts from
// the default spelling settings.
class tst_SpellingSupport : public QObject, private WindowsTest
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void valueBoxUnderlinesAndSuggests();
    void addToWordListAppendsAndForgetsTheUnderline();
    void noDictionaryUnderlinesNothing();
    void defaultLanguage();
    void tableEditorAndPreviewUnderline();
    void checkRecordsNamesTheWords();

private:
    // Walks each block's layout format ranges, where formats laid over the text without changing
    // the document appear. Only SpellCheckUnderline ranges count, so other styling in the box is
    // ignored.
    static QStringList underlined(QPlainTextEdit *box);
    // Right-clicks the word at `position` of the box's text and returns the menu that comes up.
    static QMenu *menuAt(QPlainTextEdit *box, int position);
    static QAction *entry(QMenu *menu, const QString &caption);
    QString wordListText() const;

    // A unique_ptr lets init make a new folder for each test. Replacing it removes the previous
    // test's folder and word list.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_wordList;
};

void tst_SpellingSupport::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The organisation and application names are set before any QSettings is made. The
    // default-constructed QSettings used by init and cleanup therefore belong to this test
    // application.
    QCoreApplication::setOrganizationName(u"CindralSpeechEditorTests"_qs);
    QCoreApplication::setApplicationName(u"tst_spellingsupport"_qs);
    // A dictionary of a few words in the user's own dictionary folder.
    const QString folder = Spelling::DictionaryFolders().first();
    QVERIFY(writeFile(folder + u"/tiny.aff"_qs, "SET UTF-8\nTRY esianrtolcdugmphbyfvkw\n"));
    QVERIFY(writeFile(folder + u"/tiny.dic"_qs, "6\nhello\nworld\nthe\nroad\nnorth\nis\n"));
}

void tst_SpellingSupport::init()
{
    QSettings().clear();
    openWindows();
    m_dir = std::make_unique<QTemporaryDir>();
    m_wordList = m_dir->filePath(u"words.txt"_qs);
    QVERIFY(writeFile(m_wordList, "Bob\n"));
    Spelling::saveSettings(u"tiny"_qs, m_wordList);
    // saveSettings only stores the choice. applySettings is what makes it take effect, so tests
    // always call both, in this order.
    Spelling::applySettings();
}

void tst_SpellingSupport::cleanup()
{
    closeWindows();
    QSettings().clear();
    Spelling::applySettings();
}

QStringList tst_SpellingSupport::underlined(QPlainTextEdit *box)
{
    QStringList words;
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        for (const QTextLayout::FormatRange &range : block.layout()->formats()) {
            if (range.format.underlineStyle() == QTextCharFormat::SpellCheckUnderline)
                words << block.text().mid(range.start, range.length);
        }
    }
    return words;
}

QMenu *tst_SpellingSupport::menuAt(QPlainTextEdit *box, int position)
{
    QTextCursor cursor(box->document());
    cursor.setPosition(position);
    // cursorRect is in viewport coordinates. inWindow converts the point for the click sent to the
    // box's window.
    const QPoint inViewport = box->cursorRect(cursor).center();
    QTest::mouseClick(windowOf(box), Qt::RightButton, {}, inWindow(box->viewport(), inViewport));
    QMenu *menu = nullptr;
    (void)QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) != nullptr; });
    if (!menu)
        qFatal("no context menu came up");
    return menu;
}

QAction *tst_SpellingSupport::entry(QMenu *menu, const QString &caption)
{
    // Captions must match exactly. A null result is how tests check that an entry is absent.
    for (QAction *action : menu->actions()) {
        if (action->text() == caption)
            return action;
    }
    return nullptr;
}

QString tst_SpellingSupport::wordListText() const
{
    QFile file(m_wordList);
    // A missing or unreadable file gives an empty string.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void tst_SpellingSupport::valueBoxUnderlinesAndSuggests()
{
    frmSelect *editor = editorWith({{u"A0_ZQX_GREET__GOOD_F"_qs, u"EMPTY"_qs}});
    QPlainTextEdit *box = editor->txtValue();
    click(box);
    // Words of the word list are known; "\n" markers are no words.
    type(box, u"Hello Bob\\nwrold road"_qs);
    // QTRY_COMPARE polls because the underline may only appear after the typing events are
    // handled.
    QTRY_COMPARE(underlined(box), QStringList{u"wrold"_qs});

    // Position 13 counts from 0 over "Hello Bob\\nwrold": the marker takes positions 9 and 10, so
    // "wrold" starts at 11 and 13 is inside it.
    QMenu *menu = menuAt(box, 13);
    QAction *suggestion = entry(menu, u"world"_qs);
    QVERIFY(suggestion);
    QVERIFY(entry(menu, u"Add to Word List"_qs));
    // The box's own entries stay.
    QVERIFY(menu->actions().size() > 3);
    suggestion->trigger();
    menu->close();
    QCOMPARE(box->toPlainText(), u"Hello Bob\\nworld road"_qs);
    QTRY_VERIFY(underlined(box).isEmpty());
    // One step of the box's own undo.
    box->undo();
    QCOMPARE(box->toPlainText(), u"Hello Bob\\nwrold road"_qs);
}

void tst_SpellingSupport::addToWordListAppendsAndForgetsTheUnderline()
{
    frmSelect *editor = editorWith({{u"A0_ZQX_GREET__GOOD_F"_qs, u"EMPTY"_qs}});
    QPlainTextEdit *box = editor->txtValue();
    click(box);
    type(box, u"the Zorbin road"_qs);
    QTRY_COMPARE(underlined(box), QStringList{u"Zorbin"_qs});
    // Position 6 falls inside "Zorbin", which starts at 4.
    QMenu *menu = menuAt(box, 6);
    entry(menu, u"Add to Word List"_qs)->trigger();
    menu->close();
    // The word is appended after the existing one, ending with LF.
    QCOMPARE(wordListText(), u"Bob\nZorbin\n"_qs);
    QTRY_VERIFY(underlined(box).isEmpty());
    // A successful addition shows no message.
    QVERIFY(m_ui->messages.isEmpty());
}

void tst_SpellingSupport::noDictionaryUnderlinesNothing()
{
    Spelling::saveSettings(QString(), m_wordList);
    Spelling::applySettings();
    QVERIFY(!Spelling::activeChecker());
    frmSelect *editor = editorWith({{u"A0_ZQX_GREET__GOOD_F"_qs, u"EMPTY"_qs}});
    QPlainTextEdit *box = editor->txtValue();
    click(box);
    type(box, u"Hello wrold"_qs);
    QVERIFY(underlined(box).isEmpty());
    // Position 8 is inside "wrold", which starts at 6. The box's own menu still comes up, just
    // without the word-list entry.
    QMenu *menu = menuAt(box, 8);
    QVERIFY(!entry(menu, u"Add to Word List"_qs));
    menu->close();
}

void tst_SpellingSupport::defaultLanguage()
{
    QSettings().clear();
    const bool installed = Spelling::InstalledLanguages().contains(u"en_US"_qs);
    // With no settings, the chosen language falls back to en_US only when it is installed;
    // otherwise it is empty.
    QCOMPARE(Spelling::chosenLanguage(), installed ? u"en_US"_qs : QString());
    Spelling::applySettings();
    // applySettings makes a checker only when a language was chosen.
    QCOMPARE(Spelling::activeChecker() != nullptr, installed);
    QVERIFY(Spelling::InstalledLanguages().contains(u"tiny"_qs));
}

void tst_SpellingSupport::tableEditorAndPreviewUnderline()
{
    frmSelect *editor = editorWith({{u"A0_ZQX_GREET__GOOD_F"_qs, u"EMPTY"_qs}});
    editor->findChild<QAction *>(u"showPreview"_qs)->trigger();
    auto *preview = editor->findChild<frmPreview *>();
    QVERIFY(preview);
    click(editor->txtValue());
    type(editor->txtValue(), u"hello wrold"_qs);
    // The preview's problems must name the misspelt word typed into the value box.
    QTRY_VERIFY(preview->shownProblems().join(u' ').contains(u"wrold"_qs));

    editor->findChild<QAction *>(u"showRecordsTable"_qs)->trigger();
    auto *table = editor->findChild<frmRecordsTable *>();
    QVERIFY(table && QTest::qWaitForWindowExposed(table));
    // Editing the text column opens the table's editor box, looked up below by its object name.
    table->table()->edit(table->table()->model()->index(0, RecordsTableModel::TextColumn));
    auto *box = table->findChild<QPlainTextEdit *>(u"txtTableEditor"_qs);
    QVERIFY(box);
    // setPlainText, with no typing, must still lead to the underline.
    box->setPlainText(u"the nrth road"_qs);
    QTRY_COMPARE(underlined(box), QStringList{u"nrth"_qs});
}

void tst_SpellingSupport::checkRecordsNamesTheWords()
{
    frmSelect *editor = editorWith({{u"A0_ZQX_GREET__GOOD_F"_qs, u"hello wrold"_qs},
                                    {u"A1_ZQX_GREET__GOOD_F"_qs, u"hello\\nworld Bob"_qs}});
    editor->findChild<QAction *>(u"checkRecords"_qs)->trigger();
    auto *check = editor->findChild<frmCheck *>();
    QVERIFY(check);
    const QAbstractItemModel *problems = check->problems()->model();
    // One row only: the second record holds the marker, a known word and the word-list word.
    QTRY_COMPARE(problems->rowCount(), 1);
    // Column 1 holds the key and column 2 the message.
    QCOMPARE(problems->index(0, 1).data().toString(), u"A0_ZQX_GREET__GOOD_F"_qs);
    QVERIFY(problems->index(0, 2).data().toString().contains(u"wrold"_qs));

    // The word added to the word list since: Check Again checks the spelling afresh.
    QVERIFY(writeFile(m_wordList, "Bob\nwrold\n"));
    Spelling::applySettings();
    click(check->findChild<QPushButton *>(u"cmdCheckAgain"_qs));
    // No QTRY here: the count is expected to be zero right after the click, so Check Again works
    // before returning.
    QCOMPARE(problems->rowCount(), 0);
}

// QTEST_MAIN creates the application object the windows need.
QTEST_MAIN(tst_SpellingSupport)
#include "tst_spellingsupport.moc"
