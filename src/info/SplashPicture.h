#pragma once
#include <QPixmap>
#include <QSize>

// The splash picture, drawn at run time so that it is sharp at any screen
// resolution: a cellar vault over a glass of red wine and a row of barrels,
// with a clear band in the middle for the splash's texts.
QPixmap splashPicture(QSize size, qreal devicePixelRatio = 1.0);
