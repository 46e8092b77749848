#pragma once
#include <QString>

// The application title: the caption of message boxes and the start of the
// main window's caption. Kept apart from Qt's display name, which the desktop
// would append to every window title.
QString applicationTitle();
void setApplicationTitle(const QString& title);
