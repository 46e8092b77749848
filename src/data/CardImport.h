#pragma once
#include "core/UserText.h"
#include "data/CsvReader.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <utility>

namespace db {
class Database;
}

namespace data {

// What becomes of a row whose code is already a card's.
enum class ExistingCards { Update, Skip };

struct ImportRefusal {
    int line = 0;
    UserText reason;
};

// What an import will do, worked out before anything is stored.
struct CardImportPlan {
    struct Card {
        int line = 0;
        qint64 id = 0; // the card updated, 0 for a new one
        // Stored columns of the card and their values as stored (an update
        // writes only these; a new card has the others empty).
        QVector<std::pair<QString, QVariant>> values;
        bool hasQuantity = false;
        double quantity = 0;
    };
    QVector<Card> cards;
    int created = 0, updated = 0, skipped = 0;
    QVector<ImportRefusal> refused;

    // "120 new cards, 14 updated, 3 rows refused: line 17: …", the refusals
    // listed up to `listed` of them.
    UserText summary(int listed = 5) const;
};

// Called now and then with how far the work has got (0 to 1000); returning
// false cancels it.
using ImportProgress = std::function<bool(int permille)>;

// CSV rows into cards. A new card without a markup takes the default one;
// its stock goes into the journal as
// a load dated on the import's day, and a stock an update changes as a load
// or an unload of the difference, so the stock stays the journal's sum. An
// update leaves the fields the file leaves empty as they were.
class CardImport {
public:
    explicit CardImport(db::Database& database, QLocale locale = QLocale());

    // Throws AppError when no column is taken as the wine's name or code (a
    // file without a header, most likely). Cancelled: nullopt.
    std::optional<CardImportPlan> plan(const CsvTable& table, const QStringList& mapping, ExistingCards existing,
                                       const ImportProgress& progress = {}) const;
    // Everything in one transaction, on `day` (days since 30 December 1899).
    // Cancelled or failed: nothing stored, and false or the error.
    bool store(const CardImportPlan& plan, double day, const ImportProgress& progress = {});

private:
    db::Database& m_db;
    QLocale m_locale;
};

}
