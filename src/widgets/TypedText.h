#pragma once
class QComboBox;
class QWidget;

// An editable list box keeps what was typed: its completion offers entries
// only where the case matches too, so leaving the box never turns "ALLEGRINI"
// into the entry "Allegrini", and Enter takes the text shown rather than being
// used up by an offered completion, so that it reaches the window's default
// button the first time.
void keepTypedText(QComboBox& box);

// A focused push or tool button of `window` is pressed by Enter (and, as
// always, by Space), whether or not it is the window's default button.
void pressFocusedButtonsOnEnter(QWidget& window);
