#include "data/JournalReversal.h"

#include "core/Errors.h"
#include "data/JournalEntry.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Engine.h"
#include "db/Query.h"
#include "db/Statement.h"

#include <QLocale>
#include <cmath>

namespace data {

namespace {

QString bottles(double count) { return QLocale().toString(count, 'f', count == std::floor(count) ? 0 : 2); }

AppError loadNoLongerInStock(double stock, double quantity)
{
    return AppError(UserText("[GIO_ERR_GIACENZA]",
                             "The card has %1 bottles in stock: the %2 bottles of this load cannot be taken back.",
                             {bottles(stock), bottles(quantity)}));
}

}

qint64 reverseMovement(db::Database& database, qint64 movementId, double day)
{
    db::Transaction transaction(database);
    const qint64 reversalId = writeReversal(database, movementId, day).reversalId;
    transaction.commit();
    database.noteWrite(QStringLiteral("Giornale"));
    database.noteWrite(QStringLiteral("Schede"));
    return reversalId;
}

WrittenReversal writeReversal(db::Database& database, qint64 movementId, double day)
{
    // Read under the row's lock: another terminal reversing the same movement
    // at the same moment waits for this one, then reads it reversed.
    db::Query movement(database);
    movement.setSql(QStringLiteral("SELECT \"Causale\", \"Codice\", \"Descrizione\", \"Anno\", \"Quantita\", "
                                   "\"Prezzo_acq\", \"Prezzo_ven\", \"Storno\", \"Stornato\", \"Rettifica\" "
                                   "FROM \"Giornale\" WHERE \"ID\" = ?")
                        + database.engine().lockingReadClause(),
                    {movementId});
    movement.open();
    if (movement.rowCount() != 1)
        throw AppError(UserText("[GIO_ERR_ASSENTE]", "This movement is no longer in the journal."));
    if (!movement.value(0, 7).isNull())
        throw AppError(UserText("[GIO_ERR_E_STORNO]", "This movement is itself a reversal: it cannot be reversed."));
    if (!movement.value(0, 8).isNull())
        throw AppError(UserText("[GIO_ERR_GIA_STORNATO]", "This movement has been reversed already."));
    const QString code = movement.text(0, 1), name = movement.text(0, 2), vintage = movement.text(0, 3);
    const double quantity = movement.value(0, 4).toDouble();

    db::Query card(database);
    card.setSql(QStringLiteral("SELECT \"ID\", \"Quantita\" FROM \"Schede\" WHERE coalesce(\"Codice\", '') = ? "
                               "AND coalesce(\"Descrizione\", '') = ? AND coalesce(\"Anno\", '') = ? LIMIT 2"),
                {code, name, vintage});
    card.open();
    if (card.rowCount() == 0)
        throw AppError(UserText("[GIO_ERR_SCHEDA_ASSENTE]",
                                "No card has the code, name and vintage of this movement (\"%1\", \"%2\", \"%3\"): "
                                "its stock cannot be corrected.",
                                {code, name, vintage}));
    if (card.rowCount() > 1)
        throw AppError(UserText("[GIO_ERR_SCHEDE_UGUALI]",
                                "Several cards have the code, name and vintage of this movement (\"%1\", \"%2\", "
                                "\"%3\"): it cannot be told whose stock to correct.",
                                {code, name, vintage}));
    const qint64 cardId = card.value(0, 0).toLongLong();
    const double stock = card.value(0, 1).toDouble();
    if (quantity > 0 && stock - quantity < 0)
        throw loadNoLongerInStock(stock, quantity);

    WrittenReversal done;
    done.cardId = cardId;
    // The reversal of a correction is a correction too.
    JournalEntry& reversal = done.reversal;
    reversal.kind = movement.text(0, 0) == QLatin1String("C") ? JournalEntry::Kind::Unload : JournalEntry::Kind::Load;
    reversal.day = day;
    reversal.code = code;
    reversal.name = name;
    reversal.vintage = vintage;
    reversal.quantity = -quantity;
    reversal.purchasePrice = movement.value(0, 5).toDouble();
    reversal.salePrice = movement.value(0, 6).toDouble();
    reversal.adjustment = movement.value(0, 9).toInt() != 0;
    reversal.reverses = movementId;
    done.reversalId = JournalWriter(database).write(reversal);
    // The unique index on "Stornato" and the test of both marks keep a
    // second reversal from passing, even one written by another program
    // between our reading and this line.
    if (database.execute(QStringLiteral("UPDATE \"Giornale\" SET \"Stornato\" = ? WHERE \"ID\" = ? "
                                        "AND \"Stornato\" IS NULL AND \"Storno\" IS NULL"),
                         {done.reversalId, movementId})
        != 1)
        throw AppError(UserText("[GIO_ERR_GIA_STORNATO]", "This movement has been reversed already."));
    // The stock is corrected by the difference, not set to what was read:
    // on a server another terminal may have moved the same wine meanwhile,
    // and a load is taken back only while the bottles are still there.
    // The test is written only for a load: a value compared with a bare 0
    // would be taken for a whole number by the server.
    QString correction = QStringLiteral("UPDATE \"Schede\" SET \"Quantita\" = coalesce(\"Quantita\", 0) - ? "
                                        "WHERE \"ID\" = ?");
    QVariantList values{quantity, cardId};
    if (quantity > 0) {
        correction += QStringLiteral(" AND coalesce(\"Quantita\", 0) >= ?");
        values << quantity;
    }
    db::Statement corrected(database, correction + QStringLiteral(" RETURNING \"Quantita\""));
    corrected.bindAll(values);
    if (!corrected.step())
        throw loadNoLongerInStock(stock, quantity);
    done.stock = corrected.real(0);
    corrected.exec(); // to the end, so that the update is complete
    return done;
}

}
