#pragma once
#include "data/DateRange.h"

#include <QHash>
#include <QString>
#include <QVariantList>
#include <list>
#include <optional>
#include <vector>

namespace db {
class Database;
class Engine;
}

namespace data {

// Which movements of the journal are listed.
struct JournalCriteria {
    DateRange days; // both ends included; an end of 0 imposes nothing
    QString search; // within code, name and vintage, ASCII letters in either case
    // One card's movements: its code, name and vintage, as the journal keeps them.
    struct Card {
        QString code, name, vintage;
    };
    std::optional<Card> card;

    // The condition and its bound values, for any statement over "Giornale"
    // in the engine's words.
    QString where(const db::Engine& engine, QVariantList* values) const;
};

struct JournalRow {
    qint64 id = 0;
    QString kind; // "C" a load, "S" an unload
    double day = 0;
    QString code, name, vintage;
    double quantity = 0, purchasePrice = 0, salePrice = 0;
    qint64 reverses = 0;     // on a reversal, the movement it reverses
    qint64 reversedBy = 0;   // on a reversed movement, its reversal
    bool adjustment = false; // a correction of the stock, not a purchase or a sale

    bool canBeReversed() const { return reverses == 0 && reversedBy == 0; }
};

// The journal as a list that any number of movements can be scrolled through:
// the keys of the movements listed are read in their order (8 bytes each),
// their rows a page at a time when first shown, by those keys, and only the
// pages shown lately are kept.
class JournalView {
public:
    enum Column { Day, Kind, Code, Name, Vintage, Quantity, PurchasePrice, SalePrice, ColumnCount };

    explicit JournalView(db::Database& database) : m_database(database) {}

    void setCriteria(JournalCriteria criteria) { m_criteria = std::move(criteria); }
    const JournalCriteria& criteria() const { return m_criteria; }
    // Ties are in the order of entry, so equal days list in the order made.
    void setOrder(Column column, bool descending);
    Column orderColumn() const { return m_order; }
    bool descending() const { return m_descending; }

    // Reads the keys again with the criteria and order in force.
    void reload();
    int count() const { return int(m_ids.size()); }
    // The movement at `index` (0 <= index < count()).
    const JournalRow& row(int index);
    qint64 idAt(int index) const { return m_ids.at(size_t(index)); }
    int indexOf(qint64 id) const; // -1 when not listed

    static constexpr int kPageRows = 128;
    static constexpr size_t kPagesKept = 32;

private:
    struct Page {
        int number;
        std::vector<JournalRow> rows;
    };
    Page& page(int number);

    db::Database& m_database;
    JournalCriteria m_criteria;
    Column m_order = Day;
    bool m_descending = false;
    std::vector<qint64> m_ids;
    std::list<Page> m_pages; // the last one shown first
};

}
