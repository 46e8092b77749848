/*
 * Builds a hidden column of labels once, then fills it from a summary on each call of
 * showFigures(), which also makes the panel visible. The clickable labels come from link(), which
 * binds each to a fixed word when it is made; a click emits opened() with that word, whatever the
 * text then says. lines() reads the texts back out of the labels themselves.
 */
#include "shell/SummaryPanel.h"

#include "core/UserText.h"
#include "db/DateValue.h"

#include <QLabel>
#include <QLocale>
#include <QTextDocument>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Whole numbers get no decimals and others two: 12 shows as 12, and 12.5 as 12.50 with the
// locale's decimal sign.
QString count(double n) { return QLocale().toString(n, 'f', n == std::floor(n) ? 0 : 2); }

QString anchor(const QString& what, const QString& text)
{
    // Only the text is escaped, so `what` must be a plain word. Both go into one arg() call, which
    // fills the places in a single pass: a %1 inside the text stays as it is.
    return QStringLiteral("<a href=\"%1\" style=\"color:#5a1420; text-decoration:none\">%2</a>")
        .arg(what, text.toHtmlEscaped());
}

}

SummaryPanel::SummaryPanel(QWidget* parent) : QFrame(parent)
{
    // The style sheet selects by this name, so the two must change together; the selector also
    // keeps the border and background off the labels inside.
    setObjectName(QStringLiteral("pnlRiepilogo"));
    // Light over the background picture, so the figures read on it.
    setStyleSheet(QStringLiteral("#pnlRiepilogo { background: rgba(255, 255, 255, 205); border: 1px solid #c9b6a0; "
                                 "border-radius: 6px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(2);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblRiepilogo"));
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    layout->addWidget(m_title);
    // link() appends to the layout, so the order of these calls is the order on screen, and the
    // layout must be set before the first.
    m_cards = link(QStringLiteral("lnkSchede"), QStringLiteral("cards"));
    m_value = link(QStringLiteral("lnkValore"), QStringLiteral("value"));
    m_reorder = link(QStringLiteral("lnkSottoscorta"), QStringLiteral("reorder"));
    m_due = link(QStringLiteral("lnkScadenze"), QStringLiteral("due"));
    layout->addSpacing(4);
    m_movementsTitle = link(QStringLiteral("lnkGiornale"), QStringLiteral("journal"));
    m_movementsTitle->setFont(bold);
    m_movements = new QLabel(this);
    m_movements->setObjectName(QStringLiteral("lblMovimenti"));
    m_movements->setTextFormat(Qt::PlainText);
    layout->addWidget(m_movements);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    hide(); // until it has figures to show
}

QLabel* SummaryPanel::link(const QString& name, const QString& what)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setCursor(Qt::PointingHandCursor);
    // The href that the signal carries is not used; the word captured here decides what opens.
    connect(label, &QLabel::linkActivated, this, [this, what] { emit opened(what); });
    layout()->addWidget(label);
    return label;
}

void SummaryPanel::showFigures(const data::CellarSummary& summary, const Translate& translate)
{
    const auto say = [&](const char* token, const char* english, QList<UserText> arguments = {}) {
        return UserText(token, english, std::move(arguments)).text(translate);
    };
    m_title->setText(say("[RIE_TITOLO]", "The cellar at a glance"));
    m_cards->setText(anchor(QStringLiteral("cards"), say("[RIE_SCHEDE]", "%1 wine cards, %2 bottles",
                                                         {count(double(summary.cards)), count(summary.bottles)})));
    m_value->setText(anchor(QStringLiteral("value"),
                            say("[RIE_VALORE]", "Stock value: %1", {QLocale().toString(summary.stockValue, 'f', 2)})));
    m_reorder->setText(anchor(QStringLiteral("reorder"), say("[RIE_SOTTOSCORTA]", "Under their reorder level: %1",
                                                             {count(double(summary.underReorderLevel))})));
    m_due->setText(anchor(QStringLiteral("due"),
                          say("[RIE_SCADENZA]", "Due within %1 days: %2",
                              {QString::number(data::CellarSummary::kDueWithinDays), count(double(summary.dueSoon))})));
    m_movementsTitle->setText(anchor(QStringLiteral("journal"), say("[RIE_MOVIMENTI]", "Last movements")));
    QStringList rows;
    for (const data::CellarSummary::Movement& m : summary.lastMovements) {
        // Day 0 stands for no date, and the invalid QDate prints as an empty text.
        const QDate day = m.day ? db::fromDays(m.day).date() : QDate();
        QString name = m.name;
        if (!m.vintage.isEmpty())
            name += QLatin1Char(' ') + m.vintage;
        // A correction reads as the journal window has it, its sign saying which way.
        const QString kind = m.adjustment ? say("[GIO_RETTIFICA]", "Adjustment")
                             : m.load     ? say("[CARICO]", "Load")
                                          : say("[SCARICO]", "Unload");
        // The sign is put on apart because the count is printed as an absolute value: an
        // adjustment of -3 bottles reads -3, one of 3 reads +3, and a load of 3 just 3.
        const QString sign = !m.adjustment   ? QString()
                             : m.bottles < 0 ? QLocale().negativeSign()
                                             : QLocale().positiveSign();
        rows << QStringLiteral("%1   %2 %3   %4")
                    .arg(QLocale().toString(day, QLocale::ShortFormat), kind, sign + count(std::abs(m.bottles)), name);
    }
    m_movements->setText(rows.isEmpty() ? say("[RIE_NESSUN_MOVIMENTO]", "No movements yet") : rows.join('\n'));
    m_cards->setToolTip(say("[RIE_SUGG_SCHEDE]", "Open the wine cards"));
    m_value->setToolTip(say("[RIE_SUGG_VALORE]", "Print the stock valuation"));
    m_reorder->setToolTip(say("[RIE_SUGG_SOTTOSCORTA]", "Print the list of the wines under their reorder level"));
    m_due->setToolTip(say("[RIE_SUGG_SCADENZA]", "Print the list of the wines by due date"));
    m_movementsTitle->setToolTip(say("[RIE_SUGG_GIORNALE]", "Open the movement journal"));
    adjustSize();
    setVisible(true);
}

QStringList SummaryPanel::lines() const
{
    QStringList all;
    for (const QLabel* label : {m_title, m_cards, m_value, m_reorder, m_due, m_movementsTitle}) {
        QTextDocument plain;
        // Parsing as HTML drops the link and undoes toHtmlEscaped(), so an escaped ampersand comes
        // back as one character.
        plain.setHtml(label->text());
        all << plain.toPlainText();
    }
    // This label holds plain text; parsed as HTML it would lose its line breaks and the runs of
    // spaces between the columns.
    all << m_movements->text().split('\n');
    return all;
}
