/*
 * Builds the wine list's page as one HTML string and holds the two fixed pieces it links to, a
 * stylesheet and an SVG picture. pageHtml() writes the head, the header and one section for each
 * part, and leaves each wine's markup to wineHtml(). Texts from the cellar and from the
 * translations pass through escaped() on their way into the markup. The class names written here
 * are the ones the stylesheet selects by, so the two have to change together.
 */
#include "winepage/PageHtml.h"

namespace winepage {

namespace {

// Qt turns the angle brackets, the ampersand and the double quote into entities but leaves the
// single quote as it is, so an attribute filled from here must stand in double quotes.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// One list item; what a wine lacks is left out rather than shown empty. A wine with a bottle price
// of 45 and a glass price of 0 gets the bottle's span and no glass label.
QString wineHtml(const data::WineListWine& w, const PageTexts& texts, const data::WineListSettings& settings,
                 const QLocale& locale)
{
    QStringList about;
    // Blank parts are dropped before the join, so a wine with a producer and grapes but no region
    // shows one dot between the two, not a doubled one.
    for (const QString& part : {w.producer, w.region, w.grapes})
        if (!part.trimmed().isEmpty())
            about << escaped(part.trimmed());
    QString html =
        QStringLiteral("<li class=\"wine\"><div class=\"line\"><span class=\"name\">%1</span>").arg(escaped(w.name));
    if (!w.vintage.trimmed().isEmpty())
        html += QStringLiteral(" <span class=\"vintage\">%1</span>").arg(escaped(w.vintage.trimmed()));
    html += QStringLiteral("</div><div class=\"prices\">");
    // Both texts go in by a single arg() call: in chained calls the second would also search the
    // text just put in, and a label holding a percent sign and a digit would be altered.
    if (w.bottlePrice > 0)
        html += QStringLiteral("<span class=\"bottle\" title=\"%1\">%2</span>")
                    .arg(escaped(texts.bottle), escaped(settings.priceText(w.bottlePrice, locale)));
    if (w.glassPrice > 0)
        html += QStringLiteral(" <span class=\"glass\"><span class=\"label\">%1</span> %2</span>")
                    .arg(escaped(texts.glass), escaped(settings.priceText(w.glassPrice, locale)));
    html += QStringLiteral("</div>");
    if (!about.isEmpty())
        html += QStringLiteral("<div class=\"about\">%1</div>").arg(about.join(QStringLiteral(" · ")));
    return html + QStringLiteral("</li>\n");
}

}

// Parts and wines are written in the order given, without sorting or filtering. The locale serves
// the prices alone, and the bytes are UTF-8, as the page's meta element declares.
QByteArray pageHtml(const QVector<data::WineListPart>& parts, const PageTexts& texts,
                    const data::WineListSettings& settings, const QLocale& locale)
{
    // The title joins owner and list, as in "Rossi – Wine List"; a blank owner leaves the list's
    // title alone, with no dash before it.
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>%2</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n"
            "<link rel=\"icon\" href=\"/pictures/glass.svg\" type=\"image/svg+xml\">\n</head>\n<body>\n"
            "<header>\n<img class=\"emblem\" src=\"/pictures/glass.svg\" alt=\"\" width=\"36\" height=\"36\">\n")
            .arg(escaped(texts.languageCode),
                 escaped(texts.owner.trimmed().isEmpty()
                             ? texts.title
                             : texts.owner.trimmed() + QStringLiteral(" – ") + texts.title));
    if (!texts.owner.trimmed().isEmpty())
        html += QStringLiteral("<p class=\"owner\">%1</p>\n").arg(escaped(texts.owner.trimmed()));
    html += QStringLiteral("<h1>%1</h1>\n").arg(escaped(texts.title));
    if (!texts.otherLanguages.isEmpty()) {
        html += QStringLiteral("<nav>");
        // The one code fills two attributes: hreflang for the page behind the link, lang for the
        // label, which is itself a word of that language.
        for (const PageTexts::Link& link : texts.otherLanguages)
            html += QStringLiteral("<a href=\"%1\" hreflang=\"%2\" lang=\"%2\">%3</a>")
                        .arg(escaped(link.href), escaped(link.languageCode), escaped(link.label));
        html += QStringLiteral("</nav>\n");
    }
    html += QStringLiteral("</header>\n<main>\n");
    if (parts.isEmpty())
        html += QStringLiteral("<p class=\"empty\">%1</p>\n").arg(escaped(texts.empty));
    for (const data::WineListPart& part : parts) {
        html += QStringLiteral("<section>\n<h2>%1</h2>\n<ul>\n").arg(escaped(part.title));
        for (const data::WineListWine& wine : part.wines)
            html += wineHtml(wine, texts, settings, locale);
        html += QStringLiteral("</ul>\n</section>\n");
    }
    html += QStringLiteral("</main>\n</body>\n</html>\n");
    return html.toUtf8();
}

// In the flex row .line and .prices share the first line, while .about asks for the full width and
// so wraps below them. The raw string ends at the first closing parenthesis followed by a double
// quote, so the rules must not contain that pair.
QByteArray styleSheet()
{
    return QByteArrayLiteral(R"(html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body {
  margin: 0 auto; max-width: 44rem; padding: 1.2rem 1rem 3rem;
  font: 1.05rem/1.45 "P052", "Palatino Linotype", Palatino, "DejaVu Serif", Georgia, serif;
  color: #222; background: #fdfbf7;
}
header { text-align: center; border-top: 3px double #7a1f2b; padding-top: 1rem; margin-bottom: 1.5rem; }
.emblem { display: block; margin: 0 auto .4rem; }
.owner { margin: 0; color: #7a1f2b; letter-spacing: .12em; text-transform: uppercase; font-size: .9rem; }
h1 { margin: .2rem 0 .4rem; font-weight: normal; font-size: 2.1rem; }
nav a { color: #7a1f2b; font-size: .95rem; padding: .5rem .8rem; display: inline-block; }
h2 {
  margin: 2rem 0 .6rem; text-align: center; color: #7a1f2b; font-style: italic; font-weight: normal;
  font-size: 1.45rem; border-bottom: 1px solid #e3c9cd; padding-bottom: .3rem;
}
ul { list-style: none; margin: 0; padding: 0; }
.wine { display: flex; flex-wrap: wrap; justify-content: space-between; align-items: baseline;
  padding: .55rem 0; border-bottom: 1px dotted #ddd; break-inside: avoid; }
.line { flex: 1 1 60%; min-width: 12rem; }
.name { font-weight: bold; }
.vintage { color: #555; white-space: nowrap; }
.prices { flex: 0 0 auto; text-align: right; white-space: nowrap; margin-left: 1rem; }
.bottle { font-weight: bold; }
.glass { display: block; color: #666; font-size: .9rem; }
.glass .label { font-style: italic; }
.about { flex: 1 1 100%; color: #666; font-style: italic; font-size: .9rem; }
.empty { text-align: center; color: #666; }
@media print {
  body { background: #fff; max-width: none; font-size: 11pt; }
  nav { display: none; }
  h2 { break-after: avoid; }
}
)");
}

// Its 36 by 36 view box matches the size pageHtml() gives the emblem; the same picture is the
// page's icon.
QByteArray glassPicture()
{
    return QByteArrayLiteral(
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36" width="36" height="36">
<path d="M10 3h16c0 9-2 15-8 15S10 12 10 3z" fill="#7a1f2b"/>
<path d="M10.6 3h14.8c-.1 2.6-.4 4.8-.9 6.6H11.5c-.5-1.8-.8-4-.9-6.6z" fill="#fdfbf7" opacity=".85"/>
<rect x="17.2" y="17.5" width="1.6" height="11" fill="#7a1f2b"/>
<ellipse cx="18" cy="30" rx="7" ry="1.8" fill="#7a1f2b"/>
</svg>
)");
}

}
