#pragma once

#include <QHash>
#include <QList>
#include <QSize>
#include <QString>

class QMenuBar;
class QRadioButton;
class QWidget;

// A window's controls come from its layout table, a resource
// (":/layouts/<form>.layout") in twips, 15 to a pixel at 96 dpi. Controls get
// their documented names as objectName; a member of a group of option buttons
// is named by the group and carries its index in the property "index".
struct FormLayout
{
    QString title;       // empty for a window without title bar
    QSize clientSize;    // pixels; for a window with a menu bar, the area below it
    bool frameless = false;
    bool hasIcon = false;
    // Anything else the table gives for items that are not controls, e.g. the
    // save dialog's settings: name -> (setting -> value)
    QHash<QString, QHash<QString, QString>> extras;
};

// Builds every control of `form` as a child of `clientArea` (and the menus into
// `menuBar`, when given), sets captions, geometry and tab order, and gives the
// first control in the tab order the focus it takes when the window is first
// shown. The window itself (title, size, icon) is the caller's.
FormLayout buildFormControls(const QString &form, QWidget *clientArea, QMenuBar *menuBar = nullptr);

// Member `index` of the option-button group `group` inside `form`.
QRadioButton *optionButton(const QWidget *form, const QString &group, int index);
// Pixels for a length in twips.
int twipsToPixels(int twips);
