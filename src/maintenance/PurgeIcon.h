#pragma once
#include <QIcon>

// The picture of the purge button: a waste bin, drawn at run time so that it
// looks the same on every desktop theme.
QIcon purgeIcon();
