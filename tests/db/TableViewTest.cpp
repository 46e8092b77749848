#include "EngineCellar.h"
#include "StatementTrace.h"
#include "TempDataDir.h"
#include "TestMain.h"

#include "core/Errors.h"
#include "db/Database.h"
#include "db/Table.h"

#include <QSignalSpy>
#include <QTest>

using db::Table;
using db::TableState;

namespace {

// The rows shown, without moving the table.
QStringList shown(Table& t)
{
    QStringList out;
    const int column = t.columnIndex("Descrizione");
    for (int row = 0; row < t.recordCount(); ++row)
        out << t.valueAt(row, column).toString();
    return out;
}

QString current(Table& t) { return t.currentRow() < 0 ? QString() : t.field("Descrizione").asString(); }

}

// Views over one table's rows: each with its own order, filter and current
// row, all following a change made through any of them.
class TableViewTest : public QObject {
    Q_OBJECT

    const bool m_onServer;
    std::unique_ptr<TempDataDir> dir;
    std::unique_ptr<db::Database> database;
    std::unique_ptr<Table> cards;  // by name, unfiltered
    std::unique_ptr<Table> others; // by name descending, names with an "r" only

public:
    explicit TableViewTest(bool onServer) : m_onServer(onServer) {}

private slots:
    void init()
    {
        dir = std::make_unique<TempDataDir>(false, m_onServer);
        for (const char* name : {"Zibibbo", "àrneis", "Arneis", "barolo", "Barbera", "Élite", "etna"})
            addCard(*dir, {{"Descrizione", QString::fromUtf8(name)}, {"Quantita", 0}});
        database = std::make_unique<db::Database>();
        database->setFileName(dir->databasePath());
        database->open();
        cards = std::make_unique<Table>(*database, QStringLiteral("Schede"));
        cards->setSortedBy({QStringLiteral("[Descrizione] ASC")});
        cards->open();
        cards->holdAllRows();
        others = std::make_unique<Table>(*cards);
        others->setSortedBy({QStringLiteral("Descrizione DESC")});
        others->setRecordFilter(
            [](Table& t) { return t.field("Descrizione").asString().contains('r', Qt::CaseInsensitive); });
        others->open();
        others->setFiltered(true);
        others->moveTo(1);
    }
    void cleanup()
    {
        others.reset();
        cards.reset();
        database.reset();
        dir.reset();
    }

    void viewsKeepTheirOwnOrderFilterAndRow()
    {
        QCOMPARE(shown(*others), QString::fromUtf8("barolo,Barbera,àrneis,Arneis").split(','));
        QCOMPARE(current(*others), QStringLiteral("Barbera"));
        QCOMPARE(shown(*cards), QString::fromUtf8("Arneis,àrneis,Barbera,barolo,Élite,etna,Zibibbo").split(','));
        QCOMPARE(current(*cards), QStringLiteral("Arneis"));
        others->setFiltered(false);
        QCOMPARE(others->recordCount(), 7);
        QCOMPARE(cards->recordCount(), 7);
        QVERIFY(!cards->filtered());
    }

    // One change through the first view, however it comes: the second
    // view shows the row where it belongs in its own order, or no longer
    // shows it, and keeps its own current row.
    void aChangeReachesTheOtherViewInItsPlace_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("currentAfter");
        QTest::newRow("renamed out of its filter")
            << "post:barolo=Nebbiolo" << QString::fromUtf8("Barbera,àrneis,Arneis") << "Barbera";
        QTest::newRow("renamed into its filter")
            << "post:etna=Grillo" << QString::fromUtf8("Grillo,barolo,Barbera,àrneis,Arneis") << "Barbera";
        QTest::newRow("new card") << "append:Primitivo" << QString::fromUtf8("Primitivo,barolo,Barbera,àrneis,Arneis")
                                  << "Barbera";
        QTest::newRow("its current card deleted")
            << "remove:Barbera" << QString::fromUtf8("barolo,àrneis,Arneis") << QString::fromUtf8("àrneis");
        QTest::newRow("change notice") << "notice:Zibibbo=Verdicchio"
                                       << QString::fromUtf8("Verdicchio,barolo,Barbera,àrneis,Arneis") << "Barbera";
        QTest::newRow("new card notice") << "new:Ruchè" << QString::fromUtf8("Ruchè,barolo,Barbera,àrneis,Arneis")
                                         << "Barbera";
        QTest::newRow("another terminal, then a refresh")
            << "elsewhere:Élite=Erbaluce" << QString::fromUtf8("Erbaluce,barolo,Barbera,àrneis,Arneis") << "Barbera";
    }
    void aChangeReachesTheOtherViewInItsPlace()
    {
        QFETCH(QString, change);
        QFETCH(QString, expected);
        QFETCH(QString, currentAfter);
        const QString how = change.section(':', 0, 0);
        const QString what = change.section(':', 1);
        const QString name = what.section('=', 0, 0);
        const QString renamed = what.section('=', 1);
        QSignalSpy resets(others.get(), &Table::viewReset);
        QSignalSpy moves(others.get(), &Table::currentChanged);
        if (how == "post" || how == "remove") {
            QVERIFY(cards->locate("Descrizione", name));
            if (how == "remove") {
                cards->remove();
            } else {
                cards->edit();
                cards->field("Descrizione").setAsString(renamed);
                cards->post();
            }
        } else if (how == "append") {
            cards->append();
            cards->field("Descrizione").setAsString(name);
            cards->post();
        } else if (how == "notice") {
            const qint64 id =
                dir->scalar("SELECT \"ID\" FROM \"Schede\" WHERE \"Descrizione\" = ?", {name}).toLongLong();
            dir->exec("UPDATE \"Schede\" SET \"Descrizione\" = ? WHERE \"ID\" = ?", {renamed, id});
            cards->takeWrittenRow(id, {{"Descrizione", renamed}});
        } else if (how == "new") {
            const qint64 id = addCard(*dir, {{"Descrizione", name}});
            cards->takeNewRow(id, {{"Descrizione", name}});
        } else {
            dir->execSeenBy(*database, "UPDATE \"Schede\" SET \"Descrizione\" = ? WHERE \"Descrizione\" = ?",
                            {renamed, name});
            cards->refresh();
        }
        QCOMPARE(shown(*others), expected.split(','));
        QCOMPARE(current(*others), currentAfter);
        QCOMPARE(others->state(), TableState::Browse);
        QVERIFY(!resets.isEmpty());
        // Told of its current card only when that one went, or when it read
        // its rows again, as its own refresh does.
        QCOMPARE(!moves.isEmpty(), how == "remove" || how == "elsewhere");
        // The view in the order a fresh pass gives, and the first view in its own.
        others->first();
        QCOMPARE(shown(*others), expected.split(','));
        const QStringList before = shown(*cards);
        cards->first();
        QCOMPARE(before, shown(*cards));
    }

    // A card being edited in one view keeps what was typed when another
    // view's change to it arrives; storing it then checks it as ever.
    void anEditKeepsWhatWasTypedWhenAnotherViewChangesTheRow()
    {
        QCOMPARE(current(*others), QStringLiteral("Barbera"));
        others->edit();
        others->field("Codice").setAsString(QStringLiteral("MINE"));
        QVERIFY(cards->locate("Descrizione", QStringLiteral("Barbera")));
        const qint64 id = cards->field("ID").asInteger();
        dir->exec("UPDATE \"Schede\" SET \"Quantita\" = 5, \"Descrizione\" = 'Barbera d''Alba' WHERE \"ID\" = ?", {id});
        cards->takeWrittenRow(id, {{"Quantita", 5.0}, {"Descrizione", QStringLiteral("Barbera d'Alba")}});
        QCOMPARE(cards->field("Quantita").asFloat(), 5.0);
        QCOMPARE(others->state(), TableState::Edit);
        QCOMPARE(others->field("Codice").asString(), QStringLiteral("MINE"));
        QCOMPARE(others->field("Descrizione").asString(), QStringLiteral("Barbera"));
        QCOMPARE(others->refresh(), Table::Elsewhere::Changed);
        QVERIFY_THROWS_EXCEPTION(AppError, others->post());
        QCOMPARE(others->state(), TableState::Edit);
        others->cancel();
        QCOMPARE(current(*others), QStringLiteral("Barbera d'Alba"));
        QCOMPARE(others->field("Quantita").asFloat(), 5.0);
        QVERIFY(dir->scalar("SELECT \"Codice\" FROM \"Schede\" WHERE \"ID\" = ?", {id}).toString().isEmpty());
    }

    // A second view reads no row: it sorts and filters the rows the first
    // holds, and both read the same values, not copies of them.
    void viewsShareTheRowsHeld()
    {
        std::unique_ptr<StatementTrace> trace;
        if (!m_onServer)
            trace = std::make_unique<StatementTrace>(*database);
        Table third(*cards);
        third.setSortedBy({QStringLiteral("Descrizione DESC")});
        third.setRecordFilter([](Table& t) { return t.field("Descrizione").asString().startsWith('e'); });
        third.open();
        third.setFiltered(true);
        QCOMPARE(shown(third), QStringList{QStringLiteral("etna")});
        if (trace)
            QVERIFY2(trace->readsAndWrites().isEmpty(), qPrintable(trace->readsAndWrites().join('\n')));
        QVERIFY(cards->locate("Descrizione", QStringLiteral("etna")));
        const int column = cards->columnIndex("Descrizione");
        QCOMPARE(third.valueAt(0, column).toString().constData(),
                 cards->valueAt(cards->currentRow(), column).toString().constData());
        // Closing one view leaves the others their rows.
        third.close();
        QCOMPARE(shown(*others).size(), 4);
        QCOMPARE(cards->recordCount(), 7);
    }
};

ENOCELL_TEST_ON_BOTH_ENGINES(TableViewTest)
#include "TableViewTest.moc"
