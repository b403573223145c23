#pragma once

class QFont;
class QIcon;

// How the windows look on any desktop. The layouts place every control in
// pixels, so their captions need a font whose size does not follow the
// desktop's: the forms use one font of their own, at a fixed pixel size, and
// scale only with the screen's device pixel ratio, as the layouts do.
namespace Appearance {

// The font of every form: Liberation Sans (metric-compatible with Arial),
// compiled into the program, 11 pixels (a classic 8 point dialog font at
// 96 dpi), set 4 per cent narrower to match that font's widths.
QFont formFont();
// The program icon in every size it comes in, each read when first asked for.
QIcon programIcon();
// Makes the program icon every window's icon, message boxes included; the
// application font stays the desktop's. Call once the application exists.
void apply();

} // namespace Appearance
