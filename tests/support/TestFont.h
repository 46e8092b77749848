#pragma once
#include <QString>

// The font every test lays out in, kept with the tests: which fonts a machine
// has installed then changes no line break, width or window layout.
namespace testing_support {
inline constexpr const char* testFontFamily = "Enocell Test Sans";

// Loads the test font's faces and makes them the font of the application and
// of every printout. Returns an empty text, or what went wrong.
QString installTestFont();
}
