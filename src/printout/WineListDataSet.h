#pragma once
#include "data/WineList.h"
#include "report/DataSet.h"

#include <functional>

namespace db {
class Table;
}

// The guests' wine list as a report reads it ("CartaVini"): the cards the
// card table shows at the moment the report starts (narrowed by the print
// selection during a card printout) that are on the wine list with stock,
// arranged in the sections of the wine list's settings. Each row carries its
// section's title ("Sezione") beside the card's columns for guests, the
// prices rounded ("Prezzo_Ven", "Prezzo_Bic") and as guests read them, with
// the currency ("Prezzo", "Bicchiere").
class WineListDataSet : public report::DataSet {
public:
    struct Language {
        QString code;         // "it", "en"
        QString untypedTitle; // the section of wines of no type
    };
    WineListDataSet(db::Table& cards, std::function<Language()> language);

    QString name() const override { return QStringLiteral("CartaVini"); }
    QStringList fieldNames() const override;
    void first() override;
    void next() override;
    bool eof() const override { return m_row < 0 || m_row >= int(m_rows.size()); }
    QVariant value(const QString& field) const override;
    void beginReport() override;
    void endReport() override;

    // The wines shown on the cards' table now, as the printout will list them.
    static QVector<data::WineListWine> winesShown(db::Table& cards);
    // The cards read from now on.
    void setCards(db::Table& cards) { m_cards = &cards; }

private:
    void build();
    struct Row {
        QString section;
        data::WineListWine wine;
    };
    db::Table* m_cards;
    std::function<Language()> m_language;
    data::WineListSettings m_settings;
    QLocale m_locale;
    QVector<Row> m_rows;
    int m_row = -1;
    bool m_built = false;
};
