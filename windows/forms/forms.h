#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

class QCloseEvent;
class QWidget;
class QWindow;
class SpeechDocument;
class frmSplash;
class frmWho;
class frmAddnode;
class frmSelect;
class frmHelp;
struct FormLayout;

// The five windows of the program. Each exists at most once and any code
// reaches it by name; the first touch creates it hidden, and from then on it
// is only shown and hidden. The help window alone is destroyed when closed and
// made afresh on its next use.
namespace Forms {

frmSplash *splash();
frmWho *who();
frmAddnode *addnode();
frmSelect *editor();
frmHelp *help();
// The records being edited, made on first use; the windows come and go around it.
SpeechDocument *document();

// True when the window was already made (none of these create it).
bool addnodeExists();
bool editorExists();

// True for the window of one of the five forms that exist now.
bool isFormWindow(const QWindow *window);

// Shows a window only when it is hidden, hides it only when it is shown.
void show(QWidget *form);
void hide(QWidget *form);
// Shows a form again as the active window, with the focus in the control the
// user last worked in there (never its menu bar, which only lends the focus
// while a menu is chosen): the way back when the window above it closes.
void returnTo(QWidget *form);

// Starts a run: the splash window with the character window under it. With a
// speech file, the editor window shows the file's records instead, with no
// splash over it; a file that
// cannot be opened is reported as File > Open reports it, then the run starts
// as usual.
void start(const QString &speechFile = {});
// The splash window's creation step: shows the character window, unless the
// run starts with a speech file.
void showStartWindow();

// Shows a working window (character, add-node or editor) and hides the other two.
void handOverTo(QWidget *form);

// Set by the character window's Done (or a recovery of a named one): until
// then the profile's labels hold their placeholder captions.
bool characterNamed();

// Unsaved records are about to go: asks whether to save them first. True when
// the caller may go on (nothing unsaved, saved, or the user said no).
enum class LeavingRecords { Closing, Opening, Clearing };
bool settleUnsavedRecords(LeavingRecords why = LeavingRecords::Closing);
// Text typed under Value and not stored is about to go with the
// program: asks whether to close without it. True when the caller may go on.
bool settleValueDraft();
// The user closes a working window (character, add-node or editor): the
// program ends, unless a draft under Value or unsaved records make the user
// think again.
void closeRequested(QCloseEvent *event);
// Hides every window at once and stops the event loop; no question, no save.
void endProgram();
bool programEnded();
// Destroys every window, so the next touch starts a run afresh (for tests).
void reset();

// Title, client size, icon and frame of a top-level window from its layout.
void applyWindowLayout(QWidget *window, const FormLayout &layout);
// Places a window in the middle of the screen's available area by its outer
// size; once the window manager has framed it, the placement is corrected for
// the real frame.
void centreOnScreen(QWidget *window);
// Where a window of outer size `outer` goes in `available` (the screen without its
// panels): centred along each side where it fits, else at the area's top or left
// edge, so that its title bar and menu are always on the screen.
QPoint placeOnScreen(QSize outer, const QRect &available);
// Gives a window sized by its content and font at most the room of its
// screen's available area, so that its buttons stay in reach under a large font.
void resizeWithinScreen(QWidget *window, QSize wanted);

} // namespace Forms
