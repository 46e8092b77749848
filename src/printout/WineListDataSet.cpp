/*
 * Gives a report the guests' wine list as flat rows, each a wine together with the title of its
 * section. Nothing is read from the cellar until first is called; build then picks the wines, has
 * them arranged into sections and lays them out one after another. beginReport and endReport both
 * drop the rows, so each report reads the cellar afresh. The settings and locale loaded by build
 * are kept, because value formats the prices with them later.
 */
#include "printout/WineListDataSet.h"

#include "db/Database.h"
#include "db/Table.h"

WineListDataSet::WineListDataSet(db::Table& cards, std::function<Language()> language)
    : m_cards(&cards), m_language(std::move(language))
{}

// These names must agree with the ones value tests for; a name it does not know reads as an empty
// value.
QStringList WineListDataSet::fieldNames() const
{
    return {QStringLiteral("Sezione"),      QStringLiteral("ID"),         QStringLiteral("Descrizione"),
            QStringLiteral("Produttore"),   QStringLiteral("Regione"),    QStringLiteral("Zona"),
            QStringLiteral("Composizione"), QStringLiteral("Anno"),       QStringLiteral("Capacita"),
            QStringLiteral("Tipologia"),    QStringLiteral("Prezzo_Ven"), QStringLiteral("Prezzo_Bic"),
            QStringLiteral("Prezzo"),       QStringLiteral("Bicchiere")};
}

void WineListDataSet::next()
{
    if (!eof())
        ++m_row;
}

QVariant WineListDataSet::value(const QString& field) const
{
    if (eof())
        return {};
    const Row& row = m_rows.at(m_row);
    const data::WineListWine& w = row.wine;
    auto is = [&field](const char* name) { return field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    // A price of 0 or less counts as no price. The number fields then give an empty QVariant and
    // the text fields an empty string, so no zero is printed.
    auto price = [this](double value) { return value > 0 ? QVariant(m_settings.rounded(value)) : QVariant(); };
    auto priceText = [this](double value) { return value > 0 ? m_settings.priceText(value, m_locale) : QString(); };
    if (is("Sezione"))
        return row.section;
    if (is("ID"))
        return w.id;
    if (is("Descrizione"))
        return w.name;
    if (is("Produttore"))
        return w.producer;
    if (is("Regione"))
        return w.region;
    if (is("Zona"))
        return w.zone;
    if (is("Composizione"))
        return w.grapes;
    if (is("Anno"))
        return w.vintage;
    if (is("Capacita"))
        return w.size;
    if (is("Tipologia"))
        return w.type;
    if (is("Prezzo_Ven"))
        return price(w.bottlePrice);
    if (is("Prezzo_Bic"))
        return price(w.glassPrice);
    if (is("Prezzo"))
        return priceText(w.bottlePrice);
    if (is("Bicchiere"))
        return priceText(w.glassPrice);
    return {};
}

QVector<data::WineListWine> WineListDataSet::winesShown(db::Table& cards)
{
    QVector<data::WineListWine> wines;
    if (!cards.isOpen())
        return wines;
    auto column = [&cards](const char* name) { return cards.columnIndex(QLatin1String(name)); };
    // The positions are looked up once here rather than again for each row.
    const int id = column("ID"), name = column("Descrizione"), producer = column("Produttore"),
              region = column("Regione"), zone = column("Zona"), grapes = column("Composizione"),
              vintage = column("Anno"), size = column("Capacita"), type = column("Tipologia"),
              stock = column("Quantita"), onList = column("Incarta"), bottle = column("Prezzo_Ven"),
              glass = column("Prezzo_Bic");
    for (int row = 0; row < cards.recordCount(); ++row) {
        // The card being edited reads as it was stored: the list shows what
        // the cellar holds.
        auto value = [&](int c) { return cards.valueAt(row, c); };
        // A wine needs both the mark in Incarta and a stock above 0. An empty stock converts to 0
        // and so leaves the wine out.
        if (!value(onList).toBool() || !(value(stock).toDouble() > 0))
            continue;
        data::WineListWine w;
        w.id = value(id).toLongLong();
        w.name = value(name).toString();
        w.producer = value(producer).toString();
        w.region = value(region).toString();
        w.zone = value(zone).toString();
        w.grapes = value(grapes).toString();
        w.vintage = value(vintage).toString();
        w.size = value(size).toString();
        w.type = value(type).toString();
        w.bottlePrice = value(bottle).toDouble();
        w.glassPrice = value(glass).toDouble();
        wines << w;
    }
    return wines;
}

void WineListDataSet::first()
{
    // Made when a report first reads it, so that the other printouts do not
    // pay for a list they never print.
    if (!m_built)
        build();
    m_row = 0;
}

void WineListDataSet::beginReport()
{
    // Clearing the flag along with the rows is what makes the next first build the list again.
    m_rows.clear();
    m_built = false;
    m_row = -1;
}

void WineListDataSet::build()
{
    // The flag, not the row count, tells that the list was made, so an empty list is not built
    // again at each first.
    m_built = true;
    m_settings = data::loadWineListSettings(m_cards->database());
    // Asked for at each build, so the sections follow the language in force at that moment.
    const Language language = m_language();
    m_locale = QLocale(language.code);
    const auto parts = data::arrangeWineList(winesShown(*m_cards), m_settings, language.code, language.untypedTitle);
    // Parts of 3 and 2 wines give 5 rows, the first 3 with the first title. A part without wines
    // gives no row, and so its title does not appear.
    for (const data::WineListPart& part : parts)
        for (const data::WineListWine& wine : part.wines)
            m_rows.append({part.title, wine});
}

void WineListDataSet::endReport()
{
    // Frees the list once the report is done and leaves the cursor before the first row.
    m_rows.clear();
    m_built = false;
    m_row = -1;
}
