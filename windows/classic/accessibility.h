#pragma once

// What assistive technology is told about the forms: each of the five windows
// is a window, and a list box is a list of rows (it is a table underneath, see
// ListBox) whose rows carry their text. Names of fields come from their
// captions through the labels' buddies (set by the layouts).
namespace Accessibility {

// Installs the interfaces; safe to call more than once.
void install();

} // namespace Accessibility
