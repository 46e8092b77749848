#include "data/CardImport.h"

#include "core/Errors.h"
#include "data/CardImportMapping.h"
#include "data/CsvFormat.h"
#include "data/JournalEntry.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Query.h"
#include "db/Statement.h"
#include "db/Table.h"

#include <QHash>
#include <QRegularExpression>

namespace data {
namespace {

constexpr int kProgressEvery = 2048;

const QString kCode = QStringLiteral("Codice");
const QString kName = QStringLiteral("Descrizione");
const QString kVintage = QStringLiteral("Anno");
const QString kQuantity = QStringLiteral("Quantita");
const QString kPurchase = QStringLiteral("Prezzo_Acq");
const QString kSale = QStringLiteral("Prezzo_Ven");
const QString kMarkup = QStringLiteral("Ricarico");
const QString kLastLoad = QStringLiteral("Ultimo_carico");
const QString kGroup = QStringLiteral("Gruppo");

UserText captionOf(const QString& target) { return UserText::caption(cardImportCaption(target), target); }

bool isVintage(const QString& text)
{
    static const QRegularExpression year(QStringLiteral("^\\d{1,4}$"));
    static const QRegularExpression nonVintage(QStringLiteral("^(nv|n\\.v\\.|sa|s\\.a\\.)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    return year.match(text).hasMatch() || nonVintage.match(text).hasMatch();
}

// A column of the file and the card column it fills.
struct MappedColumn {
    int file = 0;
    QString target;
    db::FieldKind kind = db::FieldKind::Text;
    int width = 0;
};

QVariant valueOf(const CardImportPlan::Card& card, const QString& column)
{
    for (const auto& [name, value] : card.values)
        if (name == column)
            return value;
    return {};
}

QString quotedName(const QString& name) { return u'"' + name + u'"'; }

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
        pattern += (i == 0 ? QStringLiteral(" — %") : QStringLiteral("; %")) + QString::number(parts.size());
    }
    if (refused.size() > listed)
        pattern += QStringLiteral(" …");
    return UserText::joined(pattern.toUtf8().constData(), parts);
}

CardImport::CardImport(db::Database& database, QLocale locale) : m_db(database), m_locale(std::move(locale)) {}

std::optional<CardImportPlan> CardImport::plan(const CsvTable& table, const QStringList& mapping,
                                               ExistingCards existing, const ImportProgress& progress) const
{
    if (!table.headerRefusal.isEmpty())
        throw AppError(UserText("[CSV_INTESTAZIONE_RIFIUTATA]",
                                "The first line of the file, which names its columns, cannot be read (line %1: %2)",
                                {QString::number(table.headerLine), table.headerRefusal}));
    db::Table cards(m_db, QStringLiteral("Schede"));
    cards.open();
    QVector<MappedColumn> columns;
    bool named = false;
    for (int i = 0; i < mapping.size() && i < table.header.size(); ++i) {
        const QString& target = mapping.at(i);
        if (target.isEmpty())
            continue;
        MappedColumn c{i, target, db::FieldKind::Float, 0};
        if (target != QLatin1String(kStockValueTarget)) {
            const int index = cards.columnIndex(target == QLatin1String(kNewCardGroupTarget) ? kGroup : target);
            if (index < 0 || cards.column(index).kind == db::FieldKind::AutoNumber)
                continue;
            c.kind = cards.column(index).kind;
            c.width = cards.column(index).width;
        }
        named = named || target == kName || target == kCode;
        columns << c;
    }
    cards.close();
    if (!named)
        throw AppError(UserText("[CSV_SENZA_INTESTAZIONE]",
                                "No column of the file is taken as the wine's name or its code: the first line of the "
                                "file must name its columns"));

    // The first card of each code, as the card window finds a code.
    QHash<QString, qint64> known;
    db::Query codes(m_db);
    codes.setSql(QStringLiteral(R"(SELECT "ID", "Codice" FROM "Schede" WHERE "Codice" <> '' ORDER BY "ID")"));
    codes.open();
    for (int r = 0; r < codes.rowCount(); ++r)
        known.insert(codes.text(r, 1), codes.value(r, 0).toLongLong());
    QHash<QString, int> newCodes; // code → line, for codes the file adds

    CardImportPlan plan;
    const int width = int(table.header.size());
    for (int r = 0; r < table.rows.size(); ++r) {
        if (progress && r % kProgressEvery == 0 && !progress(int(qint64(r) * 1000 / table.rows.size())))
            return std::nullopt;
        const CsvRecord& record = table.rows.at(r);
        auto refuse = [&](UserText reason) { plan.refused.append({record.line, std::move(reason)}); };
        if (record.refused()) {
            refuse(record.refusal);
            continue;
        }
        QStringList fields = record.fields;
        // Spreadsheets pad rows with empty fields at the end.
        while (fields.size() > width && fields.last().trimmed().isEmpty())
            fields.removeLast();
        if (fields.size() != width) {
            refuse(UserText("[CSV_CAMPI]", "it has %1 fields where the header has %2",
                            {QString::number(fields.size()), QString::number(width)}));
            continue;
        }
        CardImportPlan::Card card;
        card.line = record.line;
        std::optional<double> stockValue;
        QVariant newCardGroup;
        UserText refusal;
        for (const MappedColumn& c : std::as_const(columns)) {
            const QString raw = fields.at(c.file);
            const QString trimmed = raw.trimmed();
            if (trimmed.isEmpty() || !valueOf(card, c.target).isNull())
                continue;
            if (c.target == QLatin1String(kNewCardGroupTarget)) {
                const QString text = csvFieldText(raw);
                if (newCardGroup.isNull())
                    newCardGroup = c.width > 0 ? text.left(c.width) : text;
                continue;
            }
            const UserText what = captionOf(c.target);
            if (c.target == QLatin1String(kStockValueTarget)) {
                stockValue = parseCsvNumber(trimmed);
                if (!stockValue)
                    refusal = UserText("[CSV_NON_NUMERO]", "%1 '%2' is not a number", {what, trimmed});
            } else if (c.kind == db::FieldKind::Text) {
                const QString text = csvFieldText(raw);
                if (c.target == kVintage && !isVintage(trimmed))
                    refusal = UserText("[CSV_NON_ANNO]", "%1 '%2' is not a year", {what, trimmed});
                card.values.append({c.target, c.width > 0 ? text.left(c.width) : text});
            } else if (c.kind == db::FieldKind::Boolean) {
                if (const std::optional<bool> yes = parseCsvBoolean(trimmed))
                    card.values.append({c.target, qint64(*yes ? 1 : 0)});
                else
                    refusal = UserText("[CSV_NON_SI_NO]", "%1 '%2' is neither yes nor no", {what, trimmed});
            } else if (c.kind == db::FieldKind::DateTime) {
                if (const std::optional<double> day = parseCsvDate(trimmed, m_locale))
                    card.values.append({c.target, db::daysToStored(*day)});
                else
                    refusal = UserText("[CSV_NON_DATA]", "%1 '%2' is not a date", {what, trimmed});
            } else if (const std::optional<double> number = parseCsvNumber(trimmed)) {
                if (c.target == kQuantity && *number < 0)
                    refusal = UserText("[CSV_NEGATIVO]", "%1 '%2' is below zero", {what, trimmed});
                card.values.append({c.target, *number});
                if (c.target == kQuantity) {
                    card.hasQuantity = true;
                    card.quantity = *number;
                }
            } else
                refusal = UserText("[CSV_NON_NUMERO]", "%1 '%2' is not a number", {what, trimmed});
            if (!refusal.isEmpty())
                break;
        }
        if (!refusal.isEmpty()) {
            refuse(refusal);
            continue;
        }
        if (stockValue && valueOf(card, kPurchase).isNull() && card.quantity > 0)
            card.values.append({kPurchase, *stockValue / card.quantity});

        const QString code = valueOf(card, kCode).toString();
        if (!code.isEmpty()) {
            if (const auto line = newCodes.constFind(code); line != newCodes.constEnd()) {
                refuse(UserText("[CSV_CODICE_DOPPIO]", "the code '%1' is already on line %2",
                                {code, QString::number(line.value())}));
                continue;
            }
            card.id = known.value(code);
        }
        if (card.id != 0) {
            if (existing == ExistingCards::Skip) {
                ++plan.skipped;
                continue;
            }
            ++plan.updated;
        } else {
            if (valueOf(card, kName).toString().isEmpty()) {
                refuse(UserText("[CSV_SENZA_NOME]", "it has no wine name"));
                continue;
            }
            if (!code.isEmpty())
                newCodes.insert(code, record.line);
            if (!newCardGroup.isNull() && valueOf(card, kGroup).isNull())
                card.values.append({kGroup, newCardGroup});
            ++plan.created;
        }
        plan.cards.append(std::move(card));
    }
    return plan;
}

bool CardImport::store(const CardImportPlan& plan, double day, const ImportProgress& progress)
{
    db::Query settings(m_db);
    settings.setSql(QStringLiteral(R"(SELECT "Ricarico" FROM "Configurazione" LIMIT 1)"));
    settings.open();
    const double defaultMarkup = settings.rowCount() > 0 ? settings.value(0, 0).toDouble() : 0.0;
    const QString today = db::daysToStored(db::dayOnly(day));

    QStringList stored = cardImportTargets();
    stored.removeAll(QString::fromUtf8(kStockValueTarget));
    stored.removeAll(QString::fromUtf8(kNewCardGroupTarget));
    QStringList names, marks;
    for (const QString& column : std::as_const(stored)) {
        names << quotedName(column);
        marks << QStringLiteral("?");
    }
    {
        db::Transaction transaction(m_db);
        db::Statement insertCard(
            m_db, QStringLiteral(R"(INSERT INTO "Schede" (%1) VALUES (%2))").arg(names.join(u','), marks.join(u',')));
        JournalWriter journalWriter(m_db);
        db::Statement readCard(
            m_db, QStringLiteral(R"(SELECT "Quantita","Prezzo_Acq","Prezzo_Ven","Codice","Descrizione","Anno" )"
                                 R"(FROM "Schede" WHERE "ID" = ?)"));
        // The stock a card comes with, or changes to, is written as a
        // correction: it was bought before it was counted here.
        const auto journal = [&](double quantity, const QVariant& code, const QVariant& name, const QVariant& vintage,
                                 const QVariant& purchase, const QVariant& sale) {
            JournalEntry entry;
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
        for (int i = 0; i < plan.cards.size(); ++i) {
            if (progress && i % kProgressEvery == 0 && !progress(int(qint64(i) * 1000 / plan.cards.size())))
                return false;
            CardImportPlan::Card card = plan.cards.at(i);
            if (card.id == 0) {
                if (valueOf(card, kMarkup).isNull())
                    card.values.append({kMarkup, defaultMarkup});
                if (card.quantity != 0 && valueOf(card, kLastLoad).isNull())
                    card.values.append({kLastLoad, today});
                QVariantList values;
                for (const QString& column : std::as_const(stored))
                    values << valueOf(card, column);
                insertCard.bindAll(values);
                insertCard.exec();
                insertCard.reset();
                if (card.quantity != 0) {
                    // As a load without a selling price records it: purchase price × markup.
                    const QVariant purchase = valueOf(card, kPurchase);
                    QVariant sale = valueOf(card, kSale);
                    if (sale.isNull())
                        sale = purchase.toDouble() * valueOf(card, kMarkup).toDouble();
                    journal(card.quantity, valueOf(card, kCode), valueOf(card, kName), valueOf(card, kVintage),
                            purchase, sale);
                }
                continue;
            }
            readCard.bind(1, card.id);
            if (!readCard.step())
                throw AppError(UserText("[CSV_SCHEDA_SPARITA]",
                                        "The card of line %1 was deleted meanwhile: nothing has been imported",
                                        {QString::number(card.line)}));
            QVariantList before;
            for (int c = 0; c < 6; ++c)
                before << readCard.value(c);
            readCard.reset();
            const double change = card.hasQuantity ? card.quantity - before.at(0).toDouble() : 0.0;
            if (change != 0 && valueOf(card, kLastLoad).isNull())
                card.values.append({kLastLoad, today});
            if (card.values.isEmpty())
                continue;
            QStringList sets;
            QVariantList values;
            for (const auto& [column, value] : std::as_const(card.values)) {
                sets << quotedName(column) + QStringLiteral(" = ?");
                values << value;
            }
            values << card.id;
            m_db.execute(QStringLiteral(R"(UPDATE "Schede" SET %1 WHERE "ID" = ?)").arg(sets.join(u',')), values);
            const auto now = [&](const QString& column, int index) {
                const QVariant v = valueOf(card, column);
                return v.isNull() ? before.at(index) : v;
            };
            if (change != 0)
                journal(change, now(kCode, 3), now(kName, 4), now(kVintage, 5), now(kPurchase, 1), now(kSale, 2));
        }
        transaction.commit();
    }
    m_db.noteWrite(QStringLiteral("Schede"));
    m_db.noteWrite(QStringLiteral("Giornale"));
    if (progress)
        progress(1000);
    return true;
}

}
