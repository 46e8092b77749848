/*
 * Turns the rows of a CSV file or spreadsheet into new and updated cards, in two stages that share
 * the same reading and deciding code. plan() goes through the source twice, first to learn how
 * dates and decimals are written, then to record what becomes of each row, and writes nothing.
 * store() goes through it again inside a transaction and commits only if each decision equals the
 * planned one; otherwise it hands back a fresh plan. So plan() comes before store(), and a change
 * to RowReading or RowDecisions affects both.
 */
#include "data/CardImport.h"

#include "core/Clock.h"
#include "core/Errors.h"
#include "data/CardImportMapping.h"
#include "data/CardRules.h"
#include "data/CsvFormat.h"
#include "data/JournalEntry.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "db/Table.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <utility>

namespace data {
namespace {

constexpr int kProgressEvery = 2048;

// Column names of "Schede" as the database spells them. They serve as mapping targets and are also
// written out in the SQL of CardIndex::load() and store(), so a renamed column has to change in
// each of these places.
const QString kCode = QStringLiteral("Codice");
const QString kName = QStringLiteral("Descrizione");
const QString kVintage = QStringLiteral("Anno");
const QString kProducer = QStringLiteral("Produttore");
const QString kQuantity = QStringLiteral("Quantita");
const QString kPurchase = QStringLiteral("Prezzo_Acq");
const QString kSale = QStringLiteral("Prezzo_Ven");
const QString kMarkup = QStringLiteral("Ricarico");
const QString kLastLoad = QStringLiteral("Ultimo_carico");
const QString kGroup = QStringLiteral("Gruppo");

UserText captionOf(const QString& target) { return UserText::caption(cardImportCaption(target), target); }

using Values = QVector<std::pair<QString, QVariant>>;

// Null both for a column that is absent and for one whose value is null. The first pair of a name
// wins, so a value is replaced by removing the old pair before appending the new one.
QVariant valueOf(const Values& values, const QString& column)
{
    for (const auto& [name, value] : values)
        if (name == column)
            return value;
    return {};
}

QString quotedName(const QString& name) { return u'"' + name + u'"'; }

// A vintage as stored: "" for the marks of a wine without one, nullopt for
// text that is no year of a wine.
std::optional<QString> vintageOf(const QString& text, int nextYear)
{
    static const QRegularExpression nonVintage(QStringLiteral("^(nv|n\\.\\s?v\\.?|s\\.?\\s?a\\.?|1001)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString t = text.trimmed();
    // Tested before the year, because 1001 has four digits and would be refused below as earlier
    // than 1800. "NV", "n. v." and "S.A." end here too, with a result that is present but empty.
    if (nonVintage.match(t).hasMatch())
        return QString();
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    if (!year.match(t).hasMatch())
        return std::nullopt;
    const int y = t.toInt();
    // With a clock in 2024 nextYear is 2025: "2025" passes, "2026" and "1799" are refused.
    if (y < 1800 || y > nextYear)
        return std::nullopt;
    return t;
}

QString folded(const QVariant& value) { return value.toString().simplified().toCaseFolded(); }

// Builds the key by which a row without a code finds its card. Case and runs of blanks do not
// count, so "Barolo  Riserva" equals "barolo riserva"; the separator character keeps name, vintage
// and producer from running into each other. The vintage goes in unfolded, so it must have been
// through vintageOf() already.
QString nameKey(const QVariant& name, const QString& vintage, const QVariant& producer)
{
    return folded(name) + QChar(0x1F) + vintage + QChar(0x1F) + folded(producer);
}

// A typed cell of a spreadsheet as text, for a text column.
QString cellText(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: {
        const double v = cell.toDouble();
        // A whole number loses its decimal part, so a code held as 1234.0 reads "1234", while 12.5
        // stays "12.5". The bound keeps the cast to qint64 exact, as a double holds each integer
        // below 1e15.
        if (std::isfinite(v) && v == std::floor(v) && std::abs(v) < 1e15)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    case QMetaType::QDate: return cell.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return cell.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool: return cell.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default: return cell.toString();
    }
}

bool isText(const QVariant& cell) { return cell.typeId() == QMetaType::QString; }

// A column of the file, the card column it fills and how its texts read.
struct MappedColumn {
    // Index of the cell in a row, which is also the column's place in the header and in the
    // mapping.
    int file = 0;
    QString target;
    db::FieldKind kind = db::FieldKind::Text;
    // Longest text the card column takes, in QChars; 0 sets no limit.
    int width = 0;
    DateOrder order = DateOrder::Unknown;
    // Empty while undecided; a text that reads under both separators is then refused.
    std::optional<QChar> decimal;
    bool isNumber() const
    {
        return kind == db::FieldKind::Float || kind == db::FieldKind::Integer || kind == db::FieldKind::SmallInt;
    }
};

// One row read into the values of a card.
struct ReadCard {
    Values values;
    // Tells a quantity of 0 in the file, which empties the card's stock, from a row that gives
    // none and leaves the stock alone.
    bool hasQuantity = false;
    double quantity = 0;
    // Used by store() for a new card alone, and only if the row gives no group of its own.
    QVariant newCardGroup;
    QString code, vintage;
};

// Reads a row by its cells and the mapped columns, without looking at the cellar, so plan() and
// store() get the same card from the same row as long as columns, locale and year are the same. It
// keeps no state between rows.
class RowReading {
public:
    RowReading(QVector<MappedColumn> columns, int width, bool typed, QLocale locale)
        : m_columns(std::move(columns)), m_width(width), m_typed(typed), m_locale(std::move(locale)),
          m_nextYear(Clock::current().now().date().year() + 1)
    {}

    // The card a row gives, or the reason it is refused; texts cut are noted.
    std::optional<ReadCard> read(const SourceRow& row, UserText& refusal, QVector<ImportNote>* cut) const
    {
        if (row.refused()) {
            refusal = row.refusal;
            return std::nullopt;
        }
        // A copy, since trailing blanks are dropped from it. With a header of 5 names, a row of 7
        // fields whose last two are blank is read as 5; one with text in the seventh stays at 7
        // and is refused unless the source is typed.
        QVariantList cells = row.cells;
        // Spreadsheets pad rows with empty fields at the end.
        while (cells.size() > m_width && cellText(cells.last()).trimmed().isEmpty())
            cells.removeLast();
        // A sheet leaves the empty cells at the end of a row out.
        if (!m_typed && cells.size() != m_width) {
            refusal = UserText("[CSV_CAMPI]", "it has %1 fields where the header has %2",
                               {QString::number(cells.size()), QString::number(m_width)});
            return std::nullopt;
        }
        ReadCard card;
        std::optional<double> stockValue;
        for (const MappedColumn& c : m_columns) {
            // Past the end of a short row this gives an invalid QVariant, which reads as empty
            // text and is skipped like an empty cell.
            const QVariant cell = cells.value(c.file);
            const QString raw = cellText(cell);
            const QString trimmed = raw.trimmed();
            // An empty cell adds nothing, so on an update the card keeps what it has. When several
            // columns fill the same card column, the first that gave a value wins.
            if (trimmed.isEmpty() || !valueOf(card.values, c.target).isNull())
                continue;
            const UserText what = captionOf(c.target);
            if (c.target == QLatin1String(kNewCardGroupTarget)) {
                if (card.newCardGroup.isNull())
                    card.newCardGroup = fitted(raw, c, row.line, cut);
                continue;
            }
            if (c.target == QLatin1String(kStockValueTarget)) {
                stockValue = number(cell, trimmed, c);
                if (!stockValue)
                    refusal = UserText("[CSV_NON_NUMERO]", "%1 '%2' is not a number", {what, trimmed});
            } else if (c.kind == db::FieldKind::Text) {
                if (c.target == kVintage) {
                    // A mark such as "NV" passes without adding a value: on an update the stored
                    // vintage stays, and for matching by name the row's vintage counts as empty.
                    const std::optional<QString> vintage = vintageOf(trimmed, m_nextYear);
                    if (!vintage)
                        refusal = UserText("[CSV_NON_ANNO]", "%1 '%2' is not a year from 1800 to %3",
                                           {what, trimmed, QString::number(m_nextYear)});
                    else if (!vintage->isEmpty()) {
                        card.vintage = *vintage;
                        card.values.append({c.target, *vintage});
                    }
                } else if (c.target == kCode && c.width > 0 && raw.size() > c.width) {
                    // Other texts are cut to fit, but a cut code could be that of another card, so
                    // here the row is refused.
                    refusal = UserText("[CSV_CODICE_LUNGO]", "the code '%1' is longer than %2 characters",
                                       {raw, QString::number(c.width)});
                } else {
                    card.values.append({c.target, fitted(raw, c, row.line, cut)});
                    if (c.target == kCode)
                        card.code = raw;
                }
            } else if (c.kind == db::FieldKind::Boolean) {
                std::optional<bool> yes;
                if (cell.typeId() == QMetaType::Bool)
                    yes = cell.toBool();
                else if (cell.typeId() == QMetaType::Double)
                    yes = cell.toDouble() != 0;
                else
                    yes = parseCsvBoolean(trimmed);
                if (yes)
                    card.values.append({c.target, qint64(*yes ? 1 : 0)});
                else
                    refusal = UserText("[CSV_NON_SI_NO]", "%1 '%2' is neither yes nor no", {what, trimmed});
            } else if (c.kind == db::FieldKind::DateTime) {
                // Day 0 counts as no date, so a sheet cell holding 0 is refused along with
                // unreadable text.
                if (const std::optional<double> day = date(cell, trimmed, c); day && *day != 0)
                    card.values.append({c.target, db::daysToStored(*day)});
                else
                    refusal = UserText("[CSV_NON_DATA]", "%1 '%2' is not a date", {what, trimmed});
            } else if (const std::optional<double> value = number(cell, trimmed, c)) {
                if (c.target == kQuantity && *value < 0)
                    refusal = UserText("[CSV_NEGATIVO]", "%1 '%2' is below zero", {what, trimmed});
                // A negative quantity gets here too, but the refusal set above makes the method
                // return without the card at the end of this turn.
                card.values.append({c.target, *value});
                if (c.target == kQuantity) {
                    card.hasQuantity = true;
                    card.quantity = *value;
                }
            } else if (isText(cell) && !c.decimal && parseNumberIn(trimmed, u'.') && parseNumberIn(trimmed, u',')) {
                // Reached when number() gave nothing and no separator is decided. "1.234" can be a
                // little over one or more than a thousand, so the person is told how to write it
                // rather than that it is no number.
                refusal = UserText("[CSV_NUMERO_AMBIGUO]",
                                   "%1 '%2' could be read two ways: write it without a thousands separator, or "
                                   "with its decimals",
                                   {what, trimmed});
            } else
                refusal = UserText("[CSV_NON_NUMERO]", "%1 '%2' is not a number", {what, trimmed});
            if (!refusal.isEmpty())
                return std::nullopt;
        }
        // Left to the end because the columns come in any order and both numbers are needed. A
        // stock value of 120 with a quantity of 12 gives a purchase price of 10; without a
        // quantity above 0, or with a price in the row, the stock value is not used.
        if (stockValue && valueOf(card.values, kPurchase).isNull() && card.quantity > 0)
            card.values.append({kPurchase, *stockValue / card.quantity});
        return card;
    }

private:
    // Cuts by length in QChars. plan() passes a list for the notes, store() passes null because
    // the plan already holds them. The cut comes before the name is made into a key, so a long
    // name is compared in the length the card column stores.
    QString fitted(const QString& text, const MappedColumn& c, int line, QVector<ImportNote>* cut) const
    {
        if (c.width <= 0 || text.size() <= c.width)
            return text;
        if (cut)
            cut->append({line, UserText("[CSV_TAGLIATO]", "%1 cut to %2 characters",
                                        {captionOf(c.target), QString::number(c.width)})});
        return text.left(c.width);
    }

    // A typed cell is taken as it is, whatever the column's decimal separator; only text depends
    // on it.
    static std::optional<double> number(const QVariant& cell, const QString& trimmed, const MappedColumn& c)
    {
        if (cell.typeId() == QMetaType::Double)
            return cell.toDouble();
        if (cell.typeId() == QMetaType::Bool)
            return cell.toBool() ? 1.0 : 0.0;
        return parseNumberIn(trimmed, c.decimal);
    }

    std::optional<double> date(const QVariant& cell, const QString& trimmed, const MappedColumn& c) const
    {
        switch (cell.typeId()) {
        case QMetaType::QDate: return db::toDays(cell.toDate());
        case QMetaType::QDateTime: return db::toDays(cell.toDateTime());
        case QMetaType::Double: return cell.toDouble(); // a spreadsheet's serial day, as ours
        default: return parseDateIn(trimmed, c.order, m_locale);
        }
    }

    QVector<MappedColumn> m_columns;
    int m_width = 0;
    bool m_typed = false;
    QLocale m_locale;
    // Latest vintage accepted, fixed once per reading, so a pass that runs over New Year judges
    // its rows alike.
    int m_nextYear = 0;
};

// The cards of the cellar by code and, for rows without one, by wine name,
// vintage and producer: the first card of each, as the card window finds a code.
struct CardIndex {
    // Codes are compared exactly, unlike names. A lookup that finds nothing gives 0, which
    // decide() takes for no card.
    QHash<QString, qint64> byCode;
    QHash<QString, qint64> byName;

    void load(db::Database& database, bool names)
    {
        // Going down through the IDs lets each insert overwrite a later card, so the lowest ID
        // remains: of cards 12 and 40 with the same code, 12 is found.
        db::Statement cards(database,
                            QStringLiteral(R"(SELECT "ID","Codice","Descrizione","Anno","Produttore" FROM "Schede" )"
                                           R"(ORDER BY "ID" DESC)"));
        const int nextYear = Clock::current().now().date().year() + 1;
        while (cards.step()) {
            const qint64 id = cards.integer(0);
            if (const QString code = cards.text(1); !code.isEmpty())
                byCode.insert(code, id);
            // A stored vintage passes through the same test as a row's, so a card with "NV" meets
            // a row with "n.v." or with none. An empty one stays empty through value_or() and
            // meets them as well; other text that is no year is kept as written.
            if (names)
                byName.insert(
                    nameKey(cards.value(2), vintageOf(cards.text(3), nextYear).value_or(cards.text(3)), cards.value(4)),
                    id);
        }
    }
};

// What becomes of each row read, against the cellar and the rows before it.
class RowDecisions {
public:
    // Keeps references to index and options, so both must outlive it. It also remembers the rows
    // it has accepted: each pass needs a new object and has to hand over its rows in file order.
    RowDecisions(const CardIndex& index, const ImportOptions& options, bool matchWithoutCode)
        : m_index(index), m_options(options), m_matchWithoutCode(matchWithoutCode)
    {}

    // The card the row updates (0 new, -1 skipped), or nullopt with the
    // reason it is refused.
    std::optional<qint64> decide(ReadCard& card, int line, UserText& refusal, bool& matchedByName)
    {
        matchedByName = false;
        qint64 id = 0;
        QString key;
        if (!card.code.isEmpty()) {
            if (const auto before = m_newCodes.constFind(card.code); before != m_newCodes.constEnd()) {
                refusal = UserText("[CSV_CODICE_DOPPIO]", "the code '%1' is already on line %2",
                                   {card.code, QString::number(before.value())});
                return std::nullopt;
            }
            // A row with a code is not looked up by name even when its code is unknown: it then
            // adds a card.
            id = m_index.byCode.value(card.code);
        } else if (m_matchWithoutCode && !valueOf(card.values, kName).toString().trimmed().isEmpty()) {
            key = nameKey(valueOf(card.values, kName), card.vintage, valueOf(card.values, kProducer));
            if (const auto before = m_newNames.constFind(key); before != m_newNames.constEnd()) {
                refusal = UserText("[CSV_NOME_DOPPIO]", "the same wine, vintage and producer are already on line %1",
                                   {QString::number(before.value())});
                return std::nullopt;
            }
            id = m_index.byName.value(key);
            matchedByName = id != 0;
        }
        if (id != 0) {
            // The key of a matched card is remembered too, so a second row for the same wine is
            // refused instead of updating the card twice. The key is empty when the row was looked
            // up by code.
            if (!key.isEmpty())
                m_newNames.insert(key, line);
            return m_options.existing == ExistingCards::Skip ? -1 : id;
        }
        // Checked only once no card was found: a row with a code and no name can update a card,
        // but a new card needs a name.
        if (valueOf(card.values, kName).toString().isEmpty()) {
            refusal = UserText("[CSV_SENZA_NOME]", "it has no wine name");
            return std::nullopt;
        }
        if (!card.code.isEmpty())
            m_newCodes.insert(card.code, line);
        else if (!key.isEmpty())
            m_newNames.insert(key, line);
        return 0;
    }

private:
    const CardIndex& m_index;
    const ImportOptions& m_options;
    bool m_matchWithoutCode;
    QHash<QString, int> m_newCodes, m_newNames; // → the line that adds it
};

// The columns the mapping fills, with the kinds and widths of the card's.
QVector<MappedColumn> mappedColumns(db::Database& database, const RowSource& source, const QStringList& mapping)
{
    if (!source.headerRefusal().isEmpty())
        throw AppError(UserText("[CSV_INTESTAZIONE_RIFIUTATA]",
                                "The first line of the file, which names its columns, cannot be read (line %1: %2)",
                                {QString::number(source.headerLine()), source.headerRefusal()}));
    db::Table cards(database, QStringLiteral("Schede"));
    cards.open();
    QVector<MappedColumn> columns;
    bool named = false;
    for (int i = 0; i < mapping.size() && i < source.header().size(); ++i) {
        const QString& target = mapping.at(i);
        if (target.isEmpty())
            continue;
        // Float without a width serves for the stock value, which is not looked up in "Schede".
        // Other targets take kind and width from the open table, the new card's group those of
        // "Gruppo".
        MappedColumn c{i, target, db::FieldKind::Float, 0, DateOrder::Unknown, std::nullopt};
        if (target != QLatin1String(kStockValueTarget)) {
            const int index = cards.columnIndex(target == QLatin1String(kNewCardGroupTarget) ? kGroup : target);
            // A target the table lacks, or one it numbers itself, is left out without a message
            // and does not count as name or code below.
            if (index < 0 || cards.column(index).kind == db::FieldKind::AutoNumber)
                continue;
            c.kind = cards.column(index).kind;
            c.width = cards.column(index).width;
        }
        named = named || target == kName || target == kCode;
        columns << c;
    }
    cards.close();
    // With neither name nor code no row could find or make a card, so both callers stop here
    // before reading one.
    if (!named)
        throw AppError(UserText("[CSV_SENZA_INTESTAZIONE]",
                                "No column of the file is taken as the wine's name or its code: the first line of the "
                                "file must name its columns"));
    return columns;
}

// Returns false only when the callback asks to stop. The callback runs on rows 0, 2048, 4096 and
// so on, so a stop takes effect at one of these rows and not between them.
bool reportProgress(const ImportProgress& progress, int row, int permille)
{
    return !progress || row % kProgressEvery != 0 || progress(permille);
}

UserText orderName(DateOrder order)
{
    switch (order) {
    case DateOrder::MonthDayYear: return UserText("[CSV_MDY]", "month/day/year");
    case DateOrder::YearMonthDay: return UserText("[CSV_YMD]", "year-month-day");
    case DateOrder::DayMonthYear:
    case DateOrder::Unknown: break;
    }
    return UserText("[CSV_DMY]", "day/month/year");
}

UserText sourceName(ReadingSource source)
{
    switch (source) {
    case ReadingSource::Locale: return UserText("[CSV_DAL_LOCALE]", "the locale's: nothing in the file decides");
    case ReadingSource::Person: return UserText("[CSV_SCELTO]", "as chosen");
    case ReadingSource::Separator: return UserText("[CSV_DAL_SEPARATORE]", "as the field separator suggests");
    case ReadingSource::File: break;
    }
    return UserText("[CSV_DAL_FILE]", "as the file's values show");
}

UserText decimalName(std::optional<QChar> decimal)
{
    if (!decimal)
        return UserText("[CSV_DECIMALE_IGNOTO]", "unknown (numbers that could be read two ways are refused)");
    return *decimal == u',' ? UserText("[CSV_VIRGOLA_DECIMALE]", "comma") : UserText("[CSV_PUNTO_DECIMALE]", "point");
}

// One phrase for the columns when they all agree, else one per column.
template <class Column, class Describe>
UserText perColumn(const QVector<Column>& columns, const Describe& describe)
{
    // Needs at least one column, which the callers check. Phrases are compared as text and include
    // where the reading came from, so two columns with the same date order, one found in the file
    // and one taken from the locale, are listed apart.
    bool same = true;
    for (const Column& c : columns)
        same = same && describe(c).text(nullptr) == describe(columns.first()).text(nullptr);
    if (same)
        return describe(columns.first());
    QList<UserText> parts;
    QString pattern;
    for (const Column& c : columns) {
        parts << UserText::joined("%1: %2", {captionOf(c.target), describe(c)});
        pattern += (pattern.isEmpty() ? QStringLiteral("%") : QStringLiteral("; %")) + QString::number(parts.size());
    }
    return UserText::joined(pattern.toUtf8().constData(), parts);
}

}

UserText CardImportPlan::summary(int listed) const
{
    UserText counts("[CSV_RIEPILOGO]", "New cards: %1, updated: %2, skipped: %3, rows refused: %4",
                    {QString::number(created), QString::number(updated), QString::number(skipped),
                     QString::number(refused.size())});
    if (refused.isEmpty() || listed <= 0)
        return counts;
    QList<UserText> parts{counts};
    QString pattern = QStringLiteral("%1");
    for (int i = 0; i < refused.size() && i < listed; ++i) {
        parts << UserText("[CSV_RIGA]", "line %1: %2", {QString::number(refused.at(i).line), refused.at(i).reason});
        // Placeholders are numbered as the parts grow: three refused rows with listed at 2 give
        // "%1 — %2; %3 …".
        pattern += (i == 0 ? QStringLiteral(" — %") : QStringLiteral("; %")) + QString::number(parts.size());
    }
    if (refused.size() > listed)
        pattern += QStringLiteral(" …");
    return UserText::joined(pattern.toUtf8().constData(), parts);
}

UserText CardImportPlan::reading() const
{
    QList<UserText> parts;
    if (typed)
        parts << UserText("[CSV_LETTURA_FOGLIO]", "Cells read as the sheet types them, nothing guessed");
    if (!dates.isEmpty())
        parts << UserText("[CSV_LETTURA_DATE]", "Dates read as %1", {perColumn(dates, [](const DateColumn& c) {
                              return UserText::joined("%1 (%2)", {orderName(c.order), sourceName(c.source)});
                          })});
    if (!numbers.isEmpty())
        parts << UserText("[CSV_LETTURA_DECIMALI]", "decimal separator: %1",
                          {perColumn(numbers, [](const NumberColumn& c) {
                              return UserText::joined("%1 (%2)", {decimalName(c.decimal), sourceName(c.source)});
                          })});
    if (!cut.isEmpty())
        parts << UserText("[CSV_TESTI_TAGLIATI]", "texts cut: %1", {QString::number(cut.size())});
    if (matchWithoutCode)
        parts << UserText("[CSV_TROVATE_PER_NOME]",
                          "rows without a code matched by wine name, vintage and producer: %1",
                          {QString::number(matchedByName)});
    if (parts.isEmpty())
        return {};
    // Built last, once the number of parts is known: three parts give "%1; %2; %3.".
    QString pattern;
    for (int i = 0; i < parts.size(); ++i)
        pattern += (i == 0 ? QStringLiteral("%") : QStringLiteral("; %")) + QString::number(i + 1);
    return UserText::joined((pattern + u'.').toUtf8().constData(), parts);
}

QList<UserText> CardImportPlan::lines() const
{
    QVector<ImportNote> all = refused;
    all += cut;
    // Refused rows were put in first and a stable sort keeps that order, so a refusal comes before
    // the cuts of the same line.
    std::stable_sort(all.begin(), all.end(), [](const ImportNote& a, const ImportNote& b) { return a.line < b.line; });
    QList<UserText> texts;
    for (const ImportNote& n : std::as_const(all))
        texts << UserText("[CSV_RIGA]", "line %1: %2", {QString::number(n.line), n.reason});
    return texts;
}

CardImport::CardImport(db::Database& database, QLocale locale) : m_db(database), m_locale(std::move(locale)) {}

std::optional<CardImportPlan> CardImport::plan(RowSource& source, const ImportOptions& options,
                                               const ImportProgress& progress) const
{
    QVector<MappedColumn> columns = mappedColumns(m_db, source, options.mapping);
    CardImportPlan plan;
    plan.options = options;
    bool codeColumn = false;
    for (const MappedColumn& c : std::as_const(columns))
        codeColumn = codeColumn || c.target == kCode;
    // Unless the options decide it, rows are matched by name exactly when no column of the file
    // fills the code.
    plan.matchWithoutCode = options.matchWithoutCode.value_or(!codeColumn);

    // First through the file for what its values say about their dates and
    // decimals; a spreadsheet's cells say it themselves.
    QVector<DateEvidence> dates(columns.size());
    QVector<DecimalEvidence> decimals(columns.size());
    QVector<bool> seen(columns.size(), false);
    source.restart();
    SourceRow row;
    for (int r = 0; source.next(row); ++r) {
        // The first pass takes a third of the scale: 900 permille of the file is reported as 300.
        if (!reportProgress(progress, r, source.permille() / 3))
            return std::nullopt;
        if (row.refused())
            continue;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant cell = row.cells.value(columns.at(i).file);
            // Only text leaves its reading open; typed cells are no evidence. A column never
            // marked as seen is left out of the plan's report on dates and numbers.
            if (!isText(cell) || cell.toString().trimmed().isEmpty())
                continue;
            seen[i] = true;
            if (columns.at(i).kind == db::FieldKind::DateTime)
                dates[i].see(cell.toString());
            else if (columns.at(i).isNumber())
                decimals[i].see(cell.toString());
        }
    }
    // Pools the evidence of the number columns, so that one whose own values leave the separator
    // open can be settled by the others.
    DecimalEvidence wholeFile;
    for (const DecimalEvidence& d : std::as_const(decimals))
        wholeFile.add(d);
    for (int i = 0; i < columns.size(); ++i) {
        MappedColumn& c = columns[i];
        if (c.kind == db::FieldKind::DateTime) {
            ReadingSource from = ReadingSource::File;
            // An order chosen in the options beats what the file shows, and the locale is asked
            // only when the file decides nothing.
            if (options.dateOrder != DateOrder::Unknown) {
                c.order = options.dateOrder;
                from = ReadingSource::Person;
            } else if ((c.order = dates.at(i).decided()) == DateOrder::Unknown) {
                c.order = dateOrderOf(m_locale);
                from = ReadingSource::Locale;
            }
            if (seen.at(i))
                plan.dates.append({c.target, c.order, from});
        } else if (c.isNumber()) {
            ReadingSource from = ReadingSource::File;
            // The column's own numbers come first, then those of the whole file, then the source's
            // hint. If none decides, the separator stays empty and read() refuses texts that fit
            // both.
            c.decimal = decimals.at(i).decided();
            if (!c.decimal)
                c.decimal = wholeFile.decided();
            if (!c.decimal && (c.decimal = source.decimalHint()))
                from = ReadingSource::Separator;
            if (seen.at(i))
                plan.numbers.append({c.target, c.decimal, from});
        }
    }
    plan.typed = source.typed();

    CardIndex index;
    // Read without a lock, so the cellar may change once the plan is made; store() therefore
    // decides each row anew and compares.
    index.load(m_db, plan.matchWithoutCode);
    RowReading reading(columns, int(source.header().size()), source.typed(), m_locale);
    RowDecisions decisions(index, plan.options, plan.matchWithoutCode);
    source.restart();
    for (int r = 0; source.next(row); ++r) {
        // The second pass goes on from 333: halfway through the file gives 333 + 333 = 666, its
        // end 999, and 1000 is kept for the finish.
        if (!reportProgress(progress, r, 333 + source.permille() * 2 / 3))
            return std::nullopt;
        UserText refusal;
        std::optional<ReadCard> card = reading.read(row, refusal, &plan.cut);
        bool byName = false;
        const std::optional<qint64> target = card ? decisions.decide(*card, row.line, refusal, byName) : std::nullopt;
        if (!target) {
            plan.refused.append({row.line, refusal});
            continue;
        }
        // One entry for each row that is not refused, in file order. store() steps through this
        // list by the same rule, so the two loops have to stay alike.
        plan.targets.append(*target);
        plan.matchedByName += byName ? 1 : 0;
        ++(*target < 0 ? plan.skipped : *target == 0 ? plan.created : plan.updated);
    }
    if (progress)
        progress(1000);
    return plan;
}

CardImport::Outcome CardImport::store(RowSource& source, CardImportPlan& plan, double day,
                                      const ImportProgress& progress)
{
    // The last-load date is stored without the time of day, while journal entries get day as it
    // was passed in.
    const QString today = db::daysToStored(db::dayOnly(day));
    QStringList stored = cardImportTargets();
    // These two targets are read from the file but not stored under their own names: they end up
    // in the purchase price and the group. The list that remains sets the order of names, marks
    // and bound values in the INSERT.
    stored.removeAll(QString::fromUtf8(kStockValueTarget));
    stored.removeAll(QString::fromUtf8(kNewCardGroupTarget));
    QStringList names, marks;
    for (const QString& column : std::as_const(stored)) {
        names << quotedName(column);
        marks << QStringLiteral("?");
    }
    // Read again as planned: the order of dates and decimals the plan found.
    QVector<MappedColumn> columns = mappedColumns(m_db, source, plan.options.mapping);
    for (MappedColumn& c : columns) {
        for (const auto& d : std::as_const(plan.dates))
            if (d.target == c.target)
                c.order = d.order;
        for (const auto& n : std::as_const(plan.numbers))
            if (n.target == c.target)
                c.decimal = n.decimal;
        // A column without text during planning has no entry in plan.dates, so it gets the order
        // plan() falls back on.
        if (c.kind == db::FieldKind::DateTime && c.order == DateOrder::Unknown)
            c.order = plan.options.dateOrder != DateOrder::Unknown ? plan.options.dateOrder : dateOrderOf(m_locale);
    }
    bool changed = false;
    {
        // commit() is reached only at the end of this block: a cancel, an exception or a decision
        // that differs from the plan leaves without it.
        db::Transaction transaction(m_db);
        // The cellar is held from here to the commit: another import waits,
        // then finds the cards this one adds.
        if (m_db.onServer())
            m_db.execute(QStringLiteral(R"(LOCK TABLE "Schede" IN SHARE ROW EXCLUSIVE MODE)"));
        db::Query settings(m_db);
        settings.setSql(QStringLiteral(R"(SELECT "Ricarico" FROM "Configurazione" LIMIT 1)"));
        settings.open();
        const double defaultMarkup = settings.rowCount() > 0 ? settings.value(0, 0).toDouble() : 0.0;
        // Loaded after the lock, so it holds the cards other imports have committed. It is not
        // updated while cards are added here; repeats within the file are caught by decisions.
        CardIndex index;
        index.load(m_db, plan.matchWithoutCode);

        db::Statement insertCard(
            m_db, QStringLiteral(R"(INSERT INTO "Schede" (%1) VALUES (%2))").arg(names.join(u','), marks.join(u',')));
        JournalWriter journalWriter(m_db);
        // now() below picks from these columns by position, so their order and its indexes have to
        // change together.
        db::Statement readCard(
            m_db, QStringLiteral(R"(SELECT "Quantita","Prezzo_Acq","Prezzo_Ven","Codice","Descrizione","Anno" )"
                                 R"(FROM "Schede" WHERE "ID" = ?)"));
        // The stock a card comes with, or changes to, is written as a
        // correction: it was bought before it was counted here.
        const auto journal = [&](double quantity, const QVariant& code, const QVariant& name, const QVariant& vintage,
                                 const QVariant& purchase, const QVariant& sale) {
            JournalEntry entry;
            // Callers pass a change other than 0: +8 makes a Load and -7 an Unload, with the sign
            // kept in the quantity.
            entry.kind = quantity > 0 ? JournalEntry::Kind::Load : JournalEntry::Kind::Unload;
            entry.day = day;
            entry.code = code.toString();
            entry.name = name.toString();
            entry.vintage = vintage.toString();
            entry.quantity = quantity;
            entry.purchasePrice = purchase.toDouble();
            entry.salePrice = sale.toDouble();
            entry.adjustment = true;
            journalWriter.append(entry);
        };
        RowReading reading(columns, int(source.header().size()), source.typed(), m_locale);
        RowDecisions decisions(index, plan.options, plan.matchWithoutCode);
        source.restart();
        SourceRow row;
        int taken = 0;
        for (int r = 0; source.next(row); ++r) {
            if (!reportProgress(progress, r, source.permille()))
                return Outcome::Cancelled;
            UserText refusal;
            std::optional<ReadCard> card = reading.read(row, refusal, nullptr);
            bool byName = false;
            const std::optional<qint64> target = card ? decisions.decide(*card, row.line, refusal, byName)
                                                      : std::nullopt;
            if (!target)
                continue;
            // Refused rows do not move taken. If a card planned as new (0) was added by someone
            // else meanwhile, the decision is now its ID, say 57, and the loop ends before this
            // row is written.
            if (taken >= plan.targets.size() || plan.targets.at(taken) != *target) {
                changed = true;
                break;
            }
            ++taken;
            if (*target < 0)
                continue;
            Values& values = card->values;
            if (*target == 0) {
                if (!card->newCardGroup.isNull() && valueOf(values, kGroup).isNull())
                    values.append({kGroup, card->newCardGroup});
                // Settled before the selling price, which is worked out from the markup.
                if (valueOf(values, kMarkup).isNull())
                    values.append({kMarkup, defaultMarkup});
                // As the card window confirms a card that has no selling price.
                const QVariant purchase = valueOf(values, kPurchase);
                if (!purchase.isNull() && valueOf(values, kSale).toDouble() == 0) {
                    // A selling price of 0 counts as missing. Its pair has to go first, because
                    // valueOf() returns the first match and would go on giving 0.
                    values.removeIf([](const auto& v) { return v.first == kSale; });
                    values.append(
                        {kSale, defaultSellingPrice(purchase.toDouble(), valueOf(values, kMarkup).toDouble())});
                }
                // A new card keeps a last-load date given by the file, while an update that
                // changes the stock replaces it with today.
                if (card->quantity != 0 && valueOf(values, kLastLoad).isNull())
                    values.append({kLastLoad, today});
                QVariantList bound;
                // Columns the row does not fill are bound as null, so one prepared statement
                // serves each new card.
                for (const QString& column : std::as_const(stored))
                    bound << valueOf(values, column);
                insertCard.bindAll(bound);
                insertCard.exec();
                insertCard.reset();
                if (card->quantity != 0)
                    journal(card->quantity, valueOf(values, kCode), valueOf(values, kName), valueOf(values, kVintage),
                            purchase, valueOf(values, kSale));
                continue;
            }
            readCard.bind(1, *target);
            if (!readCard.step())
                throw AppError(UserText("[CSV_SCHEDA_SPARITA]",
                                        "The card of line %1 was deleted meanwhile: nothing has been imported",
                                        {QString::number(row.line)}));
            QVariantList before;
            for (int c = 0; c < 6; ++c)
                before << readCard.value(c);
            readCard.reset();
            // A row without a quantity changes no stock. With 12 stored, 20 in the file gives +8
            // and 5 gives -7; equal figures give 0 and no journal entry.
            const double change = card->hasQuantity ? card->quantity - before.at(0).toDouble() : 0.0;
            // The card's last movement is the one recorded now.
            if (change != 0) {
                values.removeIf([](const auto& v) { return v.first == kLastLoad; });
                values.append({kLastLoad, today});
            }
            if (values.isEmpty())
                continue;
            QStringList sets;
            QVariantList bound;
            // Only the columns the row filled are set and the rest of the card stays as it is. The
            // set differs from row to row, so the statement is composed anew each time.
            for (const auto& [column, value] : std::as_const(values)) {
                sets << quotedName(column) + QStringLiteral(" = ?");
                bound << value;
            }
            bound << *target;
            m_db.execute(QStringLiteral(R"(UPDATE "Schede" SET %1 WHERE "ID" = ?)").arg(sets.join(u',')), bound);
            // The value as it stands after the update: the row's own if it gave one, else what the
            // card held before.
            const auto now = [&](const QString& column, int at) {
                const QVariant v = valueOf(values, column);
                return v.isNull() ? before.at(at) : v;
            };
            if (change != 0)
                journal(change, now(kCode, 3), now(kName, 4), now(kVintage, 5), now(kPurchase, 1), now(kSale, 2));
        }
        // A source that ends early leaves planned rows without a partner; taken is then below the
        // planned number, which counts as a change too.
        if (!changed && taken == plan.targets.size())
            transaction.commit();
        else
            changed = true;
    }
    if (changed) {
        // Runs after the transaction has ended. plan() returns nullopt only when a progress
        // callback stops it, and none is passed here, so fresh holds a value.
        std::optional<CardImportPlan> fresh = this->plan(source, plan.options);
        plan = std::move(*fresh);
        return Outcome::Changed;
    }
    // Reached only after the commit, so no table is told of an import that was cancelled or had to
    // be planned again.
    m_db.noteWrite(QStringLiteral("Schede"));
    m_db.noteWrite(QStringLiteral("Giornale"));
    // Rows by the thousand: read again rather than taken one by one.
    for (db::Table* table : std::as_const(m_tablesToTell))
        table->refresh();
    if (progress)
        progress(1000);
    return Outcome::Stored;
}

}
