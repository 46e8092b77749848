/*
 * Creates a bold label in one call; the parent given owns it and deletes it.
 */
#include "info/PlacedLabel.h"

#include <QLabel>

QLabel* placedLabel(QWidget* parent, const char* name, const QString& text, QRect geometry, int pixelSize,
                    Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    // Callers choose the horizontal alignment; vertical centring is added here.
    label->setAlignment(alignment | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPixelSize(pixelSize);
    label->setFont(font);
    return label;
}
