#pragma once
#include "core/UserText.h"
#include "data/ColumnReading.h"
#include "data/RowSource.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <optional>

namespace db {
class Database;
class Table;
}

namespace data {

// What becomes of a row whose code is already a card's.
enum class ExistingCards { Update, Skip };

struct ImportOptions {
    // Per column of the file, the target it fills ("" for none).
    QStringList mapping;
    ExistingCards existing = ExistingCards::Update;
    // Rows without a code found by wine name, vintage and producer; unset:
    // so when no column gives the code.
    std::optional<bool> matchWithoutCode;
    // The order of every date column; Unknown: from each column's values,
    // else the locale's.
    DateOrder dateOrder = DateOrder::Unknown;
};

struct ImportNote {
    int line = 0;
    UserText reason;
};

// Where the way a column is read comes from.
enum class ReadingSource { File, Locale, Person, Separator };

// What an import will do, worked out before anything is stored.
struct CardImportPlan {
    ImportOptions options;
    bool matchWithoutCode = false;
    // The cells of a sheet, typed: read as they are, nothing guessed.
    bool typed = false;
    int created = 0, updated = 0, skipped = 0, matchedByName = 0;
    QVector<ImportNote> refused;
    // Texts longer than their column, cut.
    QVector<ImportNote> cut;
    struct DateColumn {
        QString target;
        DateOrder order = DateOrder::Unknown;
        ReadingSource source = ReadingSource::File;
    };
    struct NumberColumn {
        QString target;
        std::optional<QChar> decimal;
        ReadingSource source = ReadingSource::File;
    };
    // The columns that have values, and how they are read.
    QVector<DateColumn> dates;
    QVector<NumberColumn> numbers;
    // Per row taken, in the file's order: the card it updates (0: a new
    // one, -1: skipped), so storing can tell that the cellar changed.
    QVector<qint64> targets;

    bool storesAnything() const { return created + updated > 0; }
    // "New cards: 120, updated: 14, …, rows refused: 3 — line 17: …", the
    // refusals listed up to `listed` of them.
    UserText summary(int listed = 5) const;
    // How the file was read: the order of its dates, its decimal separator,
    // the texts cut and the rows matched without a code.
    UserText reading() const;
    // Each refused row and each text cut, as "line 17: …".
    QList<UserText> lines() const;
};

// Called now and then with how far the work has got (0 to 1000); returning
// false cancels it.
using ImportProgress = std::function<bool(int permille)>;

// Rows of a file into cards, following the rules a card confirmed in the
// card window follows (the default markup, and the selling price from it
// when the file gives none). A new card's stock goes into the journal as a
// load dated on the import's day, and a stock an update changes as a load or
// an unload of the difference, dated and marked on the card as its last
// movement, so the stock stays the journal's sum. An update leaves the
// fields the file leaves empty as they were.
class CardImport {
public:
    explicit CardImport(db::Database& database, QLocale locale = QLocale());

    // Throws AppError when no column is taken as the wine's name or code (a
    // file without a header, most likely). Cancelled: nullopt.
    std::optional<CardImportPlan> plan(RowSource& source, const ImportOptions& options,
                                       const ImportProgress& progress = {}) const;

    enum class Outcome { Stored, Cancelled, Changed };
    // Everything in one transaction, on `day` (days since 30 December 1899),
    // with the cellar held for it. When the cellar changed since `plan` was
    // made (another import, a card stored at another terminal), nothing is
    // stored and `plan` is made afresh, to be shown and confirmed again.
    // Cancelled or failed: nothing stored, and Cancelled or the error.
    Outcome store(RowSource& source, CardImportPlan& plan, double day, const ImportProgress& progress = {});
    // Tables over the cards or the journal that read their rows again once
    // an import is stored, as its notice: a window's, which shows them.
    void setTablesToTell(QVector<db::Table*> tables) { m_tablesToTell = std::move(tables); }

private:
    db::Database& m_db;
    QLocale m_locale;
    QVector<db::Table*> m_tablesToTell;
};

}
