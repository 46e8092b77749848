#pragma once
class QWidget;

// The first step of every window's creation, taken once its components exist
// and before it translates its texts. Windows are laid out in pixels at 96
// dots per inch. Qt's high-DPI scaling normally maps those pixels onto the
// screen by itself; where it has been switched off and the screen's logical
// resolution is not 96 dpi, the window and every control not placed by a
// layout are scaled by screen dpi / 96 here instead. `unitName` names the
// window's unit ("Main", "Splash", "EnocellFrm", "Manutefrm", "Movimentifrm",
// "select", "InfoFrm") in the diagnostics. In every window Enter presses the
// focused button, as Space does.
void commonCreationStep(QWidget* window, const char* unitName);

// The factor commonCreationStep applies to `window`: 1 when Qt scales.
double creationScaleFactor(const QWidget* window);
