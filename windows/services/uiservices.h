#pragma once

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QWidget;

// What an import would do, for the author to review before anything changes:
// every text that would change, and every row of the file that is refused.
struct ImportReview
{
    struct Row
    {
        QString key;
        QString textNow;  // empty when no record has the key
        QString fileText; // the text in the file
        QString refusal;  // why the row is not taken; empty for a change
    };
    QString summary;
    std::vector<Row> rows; // in file order
};

// Everything that leaves the program's own windows for the user or the desktop
// goes through one service: message boxes, the file dialogs and opening
// addresses. The default one uses Qt; tests install their own to record and
// answer the calls.
class UiServices
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~UiServices();

    // A modal box with the text, one OK button, no icon and the application
    // title; returns when the user dismisses it.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // A modal question with Yes, No and Cancel.
    virtual Answer askYesNoCancel(QWidget *parent, const QString &text) = 0;
    // The save dialog: the chosen full path, or nullopt when cancelled.
    virtual std::optional<QString> saveFileName(QWidget *parent, const QString &title,
                                                const QString &initialPath,
                                                const QString &filter) = 0;
    // Hands an address to the desktop without waiting; true when it was handed over.
    virtual bool openUrl(const QUrl &url) = 0;

    // A modal question with Yes and No; a service without one of its own asks
    // with Yes, No and Cancel and takes Cancel for No.
    virtual Answer askYesNo(QWidget *parent, const QString &text);
    // A modal question whose three buttons carry the given captions: the first
    // answers Yes, the second No, the third Cancel, and so do Escape and the
    // close button. A service without one of its own asks with Yes, No and Cancel.
    virtual Answer askChoice(QWidget *parent, const QString &text, const QString &yesText,
                             const QString &noText, const QString &cancelText);
    // A modal question with two buttons carrying the given captions: the first
    // answers Yes, the second Cancel, and so do Escape, the close button and
    // Enter: staying is the safe choice. A service without one of its own asks
    // with Yes, No and Cancel and takes No for Cancel.
    virtual Answer askGoOnOrStay(QWidget *parent, const QString &text, const QString &goOnText,
                                 const QString &stayText);
    // The open dialog: the chosen full path, or nullopt when cancelled (the
    // default for a service without one).
    virtual std::optional<QString> openFileName(QWidget *parent, const QString &title,
                                                const QString &initialPath, const QString &filter);
    // A modal box asking for one line of text, with OK and Cancel: the text,
    // or nullopt when cancelled (the default for a service without one).
    virtual std::optional<QString> askText(QWidget *parent, const QString &label,
                                           const QString &initialText);
    // A modal table of the review, the changes ticked and the refused rows
    // not tickable: the rows still ticked when the author accepts, nullopt
    // when cancelled (the default for a service without one).
    virtual std::optional<std::vector<int>> reviewImport(QWidget *parent, const ImportReview &review);
};

// Whether the file dialogs are the desktop's own: yes wherever the platform
// theme offers them; Qt's own dialog on the platforms without a desktop
// (offscreen, minimal), where tests run.
bool useNativeFileDialogs(QStringView platformName);

// The title of every message box.
inline constexpr QStringView ApplicationTitle = u"CindralSpeechEditor";

UiServices &uiServices();
// Installs another service (not owned); nullptr puts Qt's back.
void setUiServices(UiServices *services);

// The program's one way of telling the user something: a modal box on top of
// the active window, waiting for OK.
void UserMessage(const QString &text);
