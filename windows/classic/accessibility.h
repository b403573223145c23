#pragma once

// What assistive technology is told about the forms: each of the five windows
// is a window, and a list box is a list of rows (it is a table underneath, see
// ListBox) whose rows carry their text. Names of fields come from their
// captions through the labels' buddies (set by the layouts).
#include <functional>

class QLabel;
class QString;
class QWidget;

namespace Accessibility {

// Installs the interfaces; safe to call more than once.
void install();

// Names a label that shows a value by the caption it had ("Name" over the
// character's name); its text becomes the value that assistive tools read.
void nameByCaption(QLabel *label, const QString &caption);

// A widget that paints text of its own (the preview's box) offers that text,
// read from `text` when asked, as read-only text named `name`.
void showsText(QWidget *widget, const QString &name, std::function<QString()> text);

} // namespace Accessibility
