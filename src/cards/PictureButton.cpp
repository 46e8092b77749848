/*
 * Paints a push button in layers: the style draws the bare bevel, then the picture, the caption
 * below it and any focus frame go on top, while sizeHint reserves the room.
 */
#include "cards/PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

QSize PictureButton::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    const int width = std::max(iconSize().width(), fm.horizontalAdvance(text())) + 16;
    // The 20 covers paintEvent's 4-pixel gap and 16 of margin: a 32-pixel icon with a 16-pixel
    // font gives 68.
    const int height = iconSize().height() + fm.height() + 20;
    return {width, height};
}

void PictureButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Emptied so that the style does not draw them too; the caption has to be copied first.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    const QFontMetrics fm = fontMetrics();
    const int textHeight = fm.height();
    const int gap = 4;
    const QSize picture = iconSize();
    // Centres picture, gap and caption as one block: 32, 4 and 16 in a height of 100 start 24
    // down. A block too tall starts at the top edge.
    const int top = inside.top() + std::max(0, (inside.height() - picture.height() - gap - textHeight) / 2);
    const QRect pictureRect(inside.left() + (inside.width() - picture.width()) / 2, top, picture.width(),
                            picture.height());
    const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
    icon().paint(&painter, pictureRect, Qt::AlignCenter, mode);
    const QRect textRect(inside.left(), pictureRect.bottom() + gap, inside.width(), textHeight);
    painter.drawItemText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic, palette(), isEnabled(),
                         caption, QPalette::ButtonText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
