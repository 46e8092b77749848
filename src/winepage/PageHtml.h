#pragma once
#include "data/WineList.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QVector>

namespace winepage {

// The words of the page in one language.
struct PageTexts {
    QString languageCode; // "en", "it": the page's lang attribute
    QString owner;        // the cellar's name, above the title
    QString title;        // "Wine List"
    QString bottle;       // the bottle price's label
    QString glass;        // the glass price's label
    QString empty;        // shown when no wine is on the list
    struct Link {
        QString href, languageCode, label;
    };
    QVector<Link> otherLanguages;
};

// The page: one section after the other, each wine with its producer,
// region, grapes, vintage and prices. Readable on a phone without zooming,
// printable, and made of HTML and the stylesheet alone: no script.
QByteArray pageHtml(const QVector<data::WineListPart>& parts, const PageTexts& texts,
                    const data::WineListSettings& settings, const QLocale& locale);

// What the page links to, served as they are.
QByteArray styleSheet();
QByteArray glassPicture(); // SVG

}
