// The editor's windows, each figure against a baseline measured in the same
// process, samples alternating between the two:
//   store-cycle  storing one text under the selected key P (the store, both lists
//                redrawn, row P selected again, both lists painted) against
//                painting the same two lists with no change
//   add-batch    one full batch through the add-node window's OK (keys built,
//                records added, both lists redrawn and painted) against a deep
//                copy of the same strings and one paint of the lists
//   clear-undo   one Undo of "Clear Database" that gives back every record
//                (the store, both lists redrawn and painted) against the
//                store-cycle above: storing one text and painting the lists
//   table-filter one change of the records table's filter box (one character
//                typed or taken back) until the table has painted, against one
//                plain pass over the keys and texts for the same text; the
//                window's opening (Ctrl+T to its first paint) is printed beside
//   replace-all  Replace All through Edit > Replace... of a word that every other
//                text holds (the texts, one undo step, both lists painted)
//                against QString::replace on a copy of every text and one
//                paint of the lists
//   memory       peak memory once the batch is in and the editor is painted
//   startup      the program's own start, ending at the first paint of the
//                character window; the caller times the whole process
//   open-startup a start with a speech file of that many records (written by
//                `open-startup FILE --write` first), ending when the editor's
//                key list has painted its rows: a readable editor
// CINDRAL_BENCH_RECORDS sets the record count (default 32767). Prints one line
// of JSON; times in milliseconds.

#include "benchsupport.h"
#include "document/speechdocument.h"
#include "records/speechfile.h"
#include "resources/version/version.h"
#include "windows/classic/appearance.h"
#include "windows/classic/listbox.h"
#include "windows/forms/forms.h"
#include "windows/forms/frmaddnode.h"
#include "windows/forms/frmselect.h"
#include "windows/forms/frmsplash.h"
#include "windows/forms/frmwho.h"
#include "windows/services/uiservices.h"
#include "windows/tools/frmcheck.h"
#include "windows/tools/frmrecordstable.h"
#include "windows/tools/frmreplace.h"
#include "windows/tools/frmstatistics.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTreeWidget>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "bench_windows: %s\n", what);
    std::fflush(stderr);
    std::_Exit(2);
}

// A run must never wait for a person: any box the program would show ends it.
class NoBoxes final : public UiServices
{
public:
    void message(QWidget *, const QString &text) override
    {
        if (expectMessages) {
            lastMessage = text;
            return;
        }
        std::fprintf(stderr, "bench_windows: the program said \"%s\"\n", qPrintable(text));
        fail("unexpected message");
    }
    Answer askYesNoCancel(QWidget *, const QString &) override { return Answer::No; }
    std::optional<QString> saveFileName(QWidget *, const QString &, const QString &,
                                        const QString &) override
    {
        return std::nullopt;
    }
    bool openUrl(const QUrl &) override { return false; }

    // Replace All says what it did.
    bool expectMessages = false;
    QString lastMessage;
};

// Asks widgets to repaint and runs the event loop until each has painted.
class PaintWaiter final : public QObject
{
public:
    explicit PaintWaiter(std::initializer_list<QWidget *> widgets) : m_widgets(widgets)
    {
        for (QWidget *widget : m_widgets)
            widget->installEventFilter(this);
    }

    void paint()
    {
        for (QWidget *widget : m_widgets) {
            m_unpainted.insert(widget);
            widget->update();
        }
        const QDeadlineTimer deadline(30000);
        while (!m_unpainted.isEmpty()) {
            if (deadline.hasExpired())
                fail("a list was never painted");
            QCoreApplication::processEvents();
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_unpainted.remove(watched);
        return false;
    }

private:
    std::vector<QWidget *> m_widgets;
    QSet<QObject *> m_unpainted;
};

void waitExposed(QWidget *window)
{
    const QDeadlineTimer deadline(30000);
    while (!window->windowHandle() || !window->windowHandle()->isExposed()) {
        if (deadline.hasExpired())
            fail("a window was never shown");
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

void setUpApplication()
{
    QCoreApplication::setApplicationName(ApplicationName);
    QCoreApplication::setOrganizationName(OrganizationName);
    QCoreApplication::setApplicationVersion(ApplicationVersion);
    QApplication::setQuitOnLastWindowClosed(false);
    // As the program does: its own font and icon.
    Appearance::apply();
}

// The user's road to a filled editor: splash, character "Bob", one batch with prefix A.
frmSelect *openEditor(int count)
{
    Forms::show(Forms::splash());
    frmWho *who = Forms::who();
    who->txtName()->setText(u"Bob"_qs);
    who->cmdDone()->click();
    frmAddnode *addnode = Forms::addnode();
    addnode->txtPrefix()->setText(u"A"_qs);
    addnode->txtNumAdd()->setText(QString::number(count));
    addnode->cmdAddit()->click();
    frmSelect *editor = Forms::editor();
    if (!editor->isVisible() || editor->mMyDictionary().Count() != count)
        fail("the batch did not reach the editor");
    waitExposed(editor);
    return editor;
}

struct Samples
{
    std::vector<double> ours;
    std::vector<double> baseline;
};

void print(const char *figure, int count, const Samples &samples)
{
    const auto array = [](const std::vector<double> &values) {
        QJsonArray result;
        for (double value : values)
            result.append(value);
        return result;
    };
    const QJsonObject object{
        {u"figure"_qs, QString::fromLatin1(figure)},
        {u"records"_qs, count},
        {u"unit"_qs, u"ms"_qs},
        {u"ours"_qs, array(samples.ours)},
        {u"baseline"_qs, array(samples.baseline)},
    };
    std::printf("%s\n", QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
}

// The first samples warm caches and the font engine; they are dropped.
constexpr int WarmUps = 3;

Samples storeCycle(int count, int repetitions)
{
    frmSelect *editor = openEditor(count);
    auto *keys = editor->lstKeys();
    PaintWaiter lists{keys->viewport(), editor->lstItems()->viewport()};
    lists.paint();

    const int row = count / 2;
    keys->selectionModel()->setCurrentIndex(keys->model()->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect);
    auto *cmdAdd = editor->findChild<QPushButton *>(u"cmdAdd"_qs);
    const QString texts[] = {u"Well met, traveller."_qs, u"The road north is closed."_qs};
    lists.paint();

    Samples samples;
    for (int i = 0; i < WarmUps + repetitions; ++i) {
        editor->txtValue()->setPlainText(texts[i % 2]);
        // The text box repaints now, not inside the timed store.
        QCoreApplication::processEvents();

        auto start = Clock::now();
        cmdAdd->click();
        lists.paint();
        const double ours = msBetween(start, Clock::now());
        if (keys->selectionModel()->selectedIndexes().value(0).row() != row
            || editor->mMyDictionary().itemAt(row) != texts[i % 2])
            fail("the text was not stored under the selected key");

        start = Clock::now();
        lists.paint();
        const double baseline = msBetween(start, Clock::now());

        if (i >= WarmUps) {
            samples.ours.push_back(ours);
            samples.baseline.push_back(baseline);
        }
    }
    return samples;
}

// The same store with Statistics and Check Records open beside the editor, who
// follow every change, against the store with both hidden (they do not follow
// then). Each sample includes the events that the store leaves queued.
Samples storeWithTools(int count, int repetitions)
{
    frmSelect *editor = openEditor(count);
    auto *keys = editor->lstKeys();
    PaintWaiter lists{keys->viewport(), editor->lstItems()->viewport()};
    editor->findChild<QAction *>(u"showStatistics"_qs)->trigger();
    editor->findChild<QAction *>(u"checkRecords"_qs)->trigger();
    auto *statistics = editor->findChild<frmStatistics *>();
    auto *check = editor->findChild<frmCheck *>();
    waitExposed(statistics);
    waitExposed(check);

    const int row = count / 2;
    keys->selectionModel()->setCurrentIndex(keys->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    auto *cmdAdd = editor->findChild<QPushButton *>(u"cmdAdd"_qs);
    const QString texts[] = {u"Well met, traveller."_qs, u"The road north  is closed."_qs};
    lists.paint();

    const auto store = [&](int i) {
        editor->txtValue()->setPlainText(texts[i % 2]);
        QCoreApplication::processEvents();
        const auto start = Clock::now();
        cmdAdd->click();
        QCoreApplication::processEvents();
        lists.paint();
        const double ms = msBetween(start, Clock::now());
        if (editor->mMyDictionary().itemAt(row) != texts[i % 2])
            fail("the text was not stored under the selected key");
        return ms;
    };

    Samples samples;
    for (int i = 0; i < WarmUps + repetitions; ++i) {
        statistics->show();
        check->show();
        QCoreApplication::processEvents();
        const double ours = store(2 * i);
        if (statistics->table()->topLevelItem(0)->text(3).toInt() < 1)
            fail("the statistics did not follow the store");
        statistics->hide();
        check->hide();
        QCoreApplication::processEvents();
        const double baseline = store(2 * i + 1);
        if (i >= WarmUps) {
            samples.ours.push_back(ours);
            samples.baseline.push_back(baseline);
        }
    }
    return samples;
}

Samples clearUndo(int count, int repetitions)
{
    frmSelect *editor = openEditor(count);
    auto *keys = editor->lstKeys();
    PaintWaiter lists{keys->viewport(), editor->lstItems()->viewport()};
    lists.paint();
    const int row = count / 2;
    auto *cmdAdd = editor->findChild<QPushButton *>(u"cmdAdd"_qs);
    auto *cmdRemoveAll = editor->findChild<QPushButton *>(u"cmdRemoveAll"_qs);
    auto *undo = editor->findChild<QAction *>(u"undoAction"_qs);
    const QString texts[] = {u"Well met, traveller."_qs, u"The road north is closed."_qs};

    Samples samples;
    for (int i = 0; i < WarmUps + repetitions; ++i) {
        keys->selectionModel()->setCurrentIndex(keys->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect);
        editor->txtValue()->setPlainText(texts[i % 2]);
        lists.paint();

        auto start = Clock::now();
        cmdAdd->click();
        lists.paint();
        const double baseline = msBetween(start, Clock::now());
        if (editor->mMyDictionary().itemAt(row) != texts[i % 2])
            fail("the text was not stored under the selected key");

        // The records are unsaved: the question is answered No, and the store is cleared.
        cmdRemoveAll->click();
        if (editor->mMyDictionary().Count() != 0)
            fail("Clear Database left records");
        Forms::hide(Forms::who());
        Forms::show(editor);
        waitExposed(editor);
        lists.paint();

        start = Clock::now();
        undo->trigger();
        lists.paint();
        const double ours = msBetween(start, Clock::now());
        if (editor->mMyDictionary().Count() != count || editor->mMyDictionary().itemAt(row) != texts[i % 2]
            || keys->model()->rowCount() != count)
            fail("Undo did not give back every record");

        if (i >= WarmUps) {
            samples.ours.push_back(ours);
            samples.baseline.push_back(baseline);
        }
    }
    return samples;
}

Samples addBatch(int count, int repetitions)
{
    frmSelect *editor = openEditor(count);
    frmAddnode *addnode = Forms::addnode();
    PaintWaiter lists{editor->lstKeys()->viewport(), editor->lstItems()->viewport()};
    lists.paint();
    const QStringList keys = editor->mMyDictionary().Keys();
    const QStringList items = editor->mMyDictionary().Items();

    Samples samples;
    std::vector<QString> copies;
    copies.reserve(std::size_t(keys.size() + items.size()));
    for (int i = 0; i < WarmUps + repetitions; ++i) {
        Forms::document()->replaceAll({}, u"New"_qs);
        lists.paint();
        Forms::show(addnode);
        waitExposed(addnode);

        auto start = Clock::now();
        addnode->cmdAddit()->click();
        lists.paint();
        const double ours = msBetween(start, Clock::now());
        if (editor->mMyDictionary().Count() != count || addnode->isVisible())
            fail("the batch did not go in");

        start = Clock::now();
        for (const QString &key : keys)
            copies.emplace_back(key.constData(), key.size());
        for (const QString &item : items)
            copies.emplace_back(item.constData(), item.size());
        lists.paint();
        const double baseline = msBetween(start, Clock::now());
        copies.clear();

        if (i >= WarmUps) {
            samples.ours.push_back(ours);
            samples.baseline.push_back(baseline);
        }
    }
    return samples;
}

Samples tableFilter(int count, int repetitions, double *openMs)
{
    frmSelect *editor = openEditor(count);
    const records::SpeechDictionary &store = editor->mMyDictionary();
    auto start = Clock::now();
    editor->findChild<QAction *>(u"showRecordsTable"_qs)->trigger();
    auto *window = editor->findChild<frmRecordsTable *>();
    waitExposed(window);
    PaintWaiter table{window->table()->viewport()};
    table.paint();
    *openMs = msBetween(start, Clock::now());
    auto *box = window->findChild<QLineEdit *>(u"txtTableFilter"_qs);
    // Typing "A1", then one more character, and taking it back.
    const QString texts[] = {u"A12"_qs, u"A1"_qs};
    box->setText(texts[1]);
    table.paint();

    Samples samples;
    for (int i = 0; i < WarmUps + repetitions; ++i) {
        const QString &text = texts[i % 2];
        start = Clock::now();
        box->setText(text);
        table.paint();
        const double ours = msBetween(start, Clock::now());

        start = Clock::now();
        int matches = 0;
        for (int row = 0; row < store.Count(); ++row)
            matches += store.keyAt(row).contains(text, Qt::CaseInsensitive)
                || store.itemAt(row).contains(text, Qt::CaseInsensitive);
        const double baseline = msBetween(start, Clock::now());
        if (window->table()->model()->rowCount() != matches)
            fail("the table shows other rows than the filter's text finds");

        if (i >= WarmUps) {
            samples.ours.push_back(ours);
            samples.baseline.push_back(baseline);
        }
    }
    return samples;
}

Samples replaceAll(NoBoxes &boxes, int count, int repetitions)
{
    frmSelect *editor = openEditor(count);
    // Every other text typed, the rest still EMPTY, as the records benchmark has them.
    SpeechDocument::Records records;
    records.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        records.emplace_back(editor->mMyDictionary().keyAt(i),
                             i % 2 == 0 ? u"Well met. The road north is closed, %1."_qs.arg(i) : u"EMPTY"_qs);
    }
    Forms::document()->replaceAll(records, u"Open"_qs);
    PaintWaiter lists{editor->lstKeys()->viewport(), editor->lstItems()->viewport()};
    lists.paint();

    editor->findChild<QAction *>(u"replaceText"_qs)->trigger();
    auto *dialog = editor->findChild<frmReplace *>();
    waitExposed(dialog);
    const QString word = u"road"_qs;
    const QString replacement = u"mountain pass"_qs;
    dialog->findChild<QLineEdit *>(u"txtFindWhat"_qs)->setText(word);
    dialog->findChild<QLineEdit *>(u"txtReplaceWith"_qs)->setText(replacement);
    auto *cmdReplaceAll = dialog->findChild<QPushButton *>(u"cmdReplaceAll"_qs);
    const int typed = (count + 1) / 2;
    const QString said = u"Replaced %1 occurrence%2 in %1 text%2."_qs.arg(typed).arg(typed == 1 ? u""_qs : u"s"_qs);
    boxes.expectMessages = true;

    Samples samples;
    std::vector<QString> texts;
    texts.reserve(std::size_t(count));
    for (int i = 0; i < WarmUps + repetitions; ++i) {
        auto start = Clock::now();
        cmdReplaceAll->click();
        lists.paint();
        const double ours = msBetween(start, Clock::now());
        if (boxes.lastMessage != said || !editor->mMyDictionary().itemAt(0).contains(replacement))
            fail("Replace All did not change every typed text");
        Forms::document()->undo();
        if (editor->mMyDictionary().itemAt(0).contains(replacement))
            fail("Undo did not give the texts back");
        // As an author's Replace All would find it: no undone step left to drop.
        Forms::document()->undoStack()->clear();
        lists.paint();

        start = Clock::now();
        const records::SpeechDictionary &store = editor->mMyDictionary();
        for (int position = 0; position < store.Count(); ++position) {
            QString text = store.itemAt(position);
            text.replace(word, replacement, Qt::CaseInsensitive);
            texts.push_back(std::move(text));
        }
        lists.paint();
        const double baseline = msBetween(start, Clock::now());
        texts.clear();

        if (i >= WarmUps) {
            samples.ours.push_back(ours);
            samples.baseline.push_back(baseline);
        }
    }
    boxes.expectMessages = false;
    return samples;
}

int memory(int count)
{
    frmSelect *editor = openEditor(count);
    PaintWaiter lists{editor->lstKeys()->viewport(), editor->lstItems()->viewport()};
    lists.paint();
    std::printf("{\"figure\":\"memory\",\"records\":%d,\"peak_kb\":%ld}\n", count, peakMemoryKb());
    return 0;
}

// Ends the process as soon as the watched window's first paint is done.
class ExitAfterFirstPaint final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, [] {
                std::fflush(stdout);
                std::_Exit(0);
            });
        }
        return false;
    }

private:
    bool m_seen = false;
};

int openStartup(QApplication &app, const QString &path, bool write, int count)
{
    if (write) {
        records::SpeechDictionary store;
        for (int i = 0; i < count; ++i)
            store.Add(u"A%1_BOB_GREET__GOOD_F"_qs.arg(i), u"Hello there, traveller number %1."_qs.arg(i));
        return records::WriteSpeechFile(store, path).ok() ? 0 : 1;
    }
    Forms::start(path);
    Forms::editor()->lstKeys()->viewport()->installEventFilter(new ExitAfterFirstPaint(&app));
    return app.exec();
}

int startup(QApplication &app)
{
    Forms::show(Forms::splash());
    Forms::who()->installEventFilter(new ExitAfterFirstPaint(&app));
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication();
    NoBoxes noBoxes;
    setUiServices(&noBoxes);

    const QStringList arguments = QCoreApplication::arguments();
    const QString figure = arguments.value(1);
    int repetitions = 21;
    if (const qsizetype at = arguments.indexOf(u"--repetitions"_qs); at > 0)
        repetitions = std::max(1, arguments.value(at + 1).toInt());
    const int count = benchRecords();

    int result = 0;
    if (figure == u"store-cycle")
        print("store-cycle", count, storeCycle(count, repetitions));
    else if (figure == u"store-tools")
        print("store-tools", count, storeWithTools(count, repetitions));
    else if (figure == u"clear-undo")
        print("clear-undo", count, clearUndo(count, repetitions));
    else if (figure == u"add-batch")
        print("add-batch", count, addBatch(count, repetitions));
    else if (figure == u"table-filter") {
        double openMs = 0;
        const Samples samples = tableFilter(count, repetitions, &openMs);
        std::printf("{\"figure\":\"table-open\",\"records\":%d,\"open_ms\":%.3f}\n", count, openMs);
        print("table-filter", count, samples);
    } else if (figure == u"replace-all") {
        print("replace-all", count, replaceAll(noBoxes, count, repetitions));
    } else if (figure == u"memory")
        result = memory(count);
    else if (figure == u"startup")
        result = startup(app);
    else if (figure == u"open-startup")
        result = openStartup(app, arguments.value(2), arguments.contains(u"--write"_qs), count);
    else {
        std::fprintf(stderr, "usage: bench_windows store-cycle|store-tools|clear-undo|add-batch|table-filter|replace-all|memory|startup|open-startup FILE [--write] [--repetitions N]\n");
        result = 2;
    }
    std::fflush(stdout);
    Forms::reset();
    setUiServices(nullptr);
    return result;
}
