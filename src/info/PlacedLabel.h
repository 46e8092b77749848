#pragma once
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

// A label at a fixed place, in bold at the given pixel size: the information
// windows are laid out by hand like a printed card.
QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int pixelSize,
                    Qt::Alignment alignment = Qt::AlignLeft);
