/*
 * Types, stores and searches for text that means something to SQL, LIKE, the translation or a file
 * system, and checks that it comes through as plain text. Each test works on a temporary data
 * folder, driven through the running program's windows or straight through the database layer.
 * Results are then read back from the database or the folder itself, so a window that merely shows
 * the right thing does not pass. The typing helper sends real key events, and the counting helper
 * works out expected search results without the program's own search. Sort keys, partner file
 * names and purge dates are checked from data tables.
 */
#include "../cards/CardWindow.h"
#include "TestMain.h"

#include "cards/PartnerDocument.h"
#include "core/Errors.h"
#include "data/CardColumns.h"
#include "data/JournalPurge.h"
#include "data/LookupList.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"
#include "maintenance/ManutenzioneForm.h"
#include "movements/InOutForm.h"
#include "printing/SelezioneForm.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>

namespace {

// What a user may type that means something to SQL, to a LIKE pattern, to
// the translation or to a file system.
const QStringList kHostile = {
    QStringLiteral("O'Neil"),
    QStringLiteral("''"),
    QStringLiteral("\"Riserva\""),
    QStringLiteral("[Descrizione]"),
    QStringLiteral("[MENU_USCITA]"),
    QStringLiteral("100%"),
    QStringLiteral("%"),
    QStringLiteral("_"),
    QStringLiteral("\\"),
    QStringLiteral(";"),
    QStringLiteral("'; DROP TABLE Schede; --"),
    QStringLiteral("\" OR 1=1 --"),
    QStringLiteral("') OR ('1'='1"),
    QStringLiteral("%' OR '%'='"),
    QStringLiteral("*?"),
    QStringLiteral("Rosé 🍷"),
};

// The text boxes of the card form and the columns they hold.
const std::pair<const char*, const char*> kTextBoxes[] = {
    {"EditCODICE", "Codice"},
    {"EditDESCRIZION", "Descrizione"},
    {"EditCOMPOSIZIO", "Composizione"},
    {"EditANNO", "Anno"},
    {"EditGRADI", "Gradi"},
    {"EDITProduttore", "Produttore"},
    {"EditFORNITORE", "Fornitore"},
    {"EditZona", "Zona"},
    {"EditRegione", "Regione"},
    {"EDITGruppo", "Gruppo"},
    {"EditTipologia", "Tipologia"},
    {"EditCapacita", "Capacita"},
    {"DBEdit9", "Collocazione"},
    {"EditDegustazione", "Degustazione"},
    {"EditNOTE", "Note"},
};

// Gives the number of UTF-16 units a column keeps. Columns not listed count as 50, which is longer
// than any text in kHostile, so only the listed ones can cut one.
int widthOf(const char* column)
{
    static const QHash<QString, int> narrow{{"Codice", 13},       {"Anno", 4},           {"Gradi", 5},
                                            {"Collocazione", 10}, {"Degustazione", 100}, {"Note", 100}};
    return narrow.value(QLatin1String(column), 50);
}

// The cards whose search fields, stored as typed, hold the text as it stands
// (letters in either case).
int cardsHolding(const TempDataDir& dir, const QString& text)
{
    // Without coalesce a single NULL column would turn the whole joined value NULL, and the card
    // could not be matched on its other columns.
    QStringList columns;
    for (const char* c : data::kSearchFields)
        columns << QStringLiteral("coalesce(\"%1\", '')").arg(QLatin1String(c));
    int count = 0;
    // IDs are tried upwards from 1 and the first one without a row ends the count, so the cards
    // must be numbered without gaps.
    for (int id = 1;; ++id) {
        const QVariant joined = dir.scalar(
            QStringLiteral("SELECT %1 FROM Schede WHERE ID = ?").arg(columns.join(" || ")), {id});
        if (!joined.isValid())
            return count;
        // The match is made by QString and not by LIKE, so "%" and "_" stand for themselves. That
        // makes the count a fair yardstick for the program's search.
        count += joined.toString().contains(text, Qt::CaseInsensitive) ? 1 : 0;
    }
}

// Types the text over what the box holds, one key per character, as a
// keyboard sends characters beyond ASCII too.
void typeOver(QWidget* box, const QString& text)
{
    // The keys of an editable combo box belong to its inner line edit, so the typing goes there. A
    // combo box that is not editable has none and cannot be passed here.
    if (auto* combo = qobject_cast<QComboBox*>(box))
        box = combo->lineEdit();
    box->setFocus();
    // Select all, then Delete, so that what the box held is gone even when the new text is empty.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the 16-bit range is two units and must be sent as one key. In "Rosé
        // 🍷" the glass starts at index 5: two units are taken, i becomes 6, and the loop's own
        // step brings it to 7, the end.
        const qsizetype units = text.at(i).isHighSurrogate() ? 2 : 1;
        const QString character = text.mid(i, units);
        i += units - 1;
        // Plain ASCII goes as an ordinary key click. Anything else, such as "é", has no key code
        // to use and travels as the event's text.
        if (character.at(0).unicode() < 0x80)
            QTest::keyClick(box, character.at(0).toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

void openOn(db::Database& database, const TempDataDir& dir)
{
    database.setFileName(dir.databasePath());
    database.open();
}

// Every file under a folder, as paths relative to it.
QStringList filesUnder(const QString& path)
{
    // Hidden files are listed too, so a stray name starting with a dot would show up. The sort is
    // needed because the iterator promises no order.
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(path).relativeFilePath(it.next());
    files.sort();
    return files;
}

}

// Quotes, brackets, percent signs, semicolons and SQL typed by the user are
// text: stored as typed, matched as typed; names from data never reach SQL
// or leave their folder.
class HostileInputTest : public QObject {
    Q_OBJECT
private slots:
    // Stores one card per hostile text with that text in every listed box, then searches for each
    // text in two windows and compares the hits with cardsHolding().
    void cardBoxesStoreAndSearchPlainText()
    {
        CardWindow w;
        w.open([&](TfrmEnocell&) {
            for (const QString& text : kHostile) {
                w.click("btnNew");
                for (const auto& [box, column] : kTextBoxes)
                    typeOver(w.find(box), text);
                w.click("btnConferma");
            }
        });
        // A message box during the typing would mean that some text was refused or failed, even if
        // the counts below came out right.
        QVERIFY2(w.run.box.shown.isEmpty(), qPrintable(w.run.box.texts().join('\n')));
        QCOMPARE(w.cardCount(), kHostile.size());
        // Cards were confirmed in the order of kHostile, so text i is card i + 1. Each value is
        // expected cut to its column: "O'Neil" in Anno, 4 wide, is "O'Ne". A plain left() is
        // enough here, since "Rosé 🍷" is cut at 4 or 5 units, before the glass begins.
        for (int i = 0; i < kHostile.size(); ++i)
            for (const auto& [box, column] : kTextBoxes)
                QCOMPARE(w.stored(QStringLiteral("SELECT \"%1\" FROM Schede WHERE ID = ?").arg(QLatin1String(column)),
                                  {i + 1})
                             .toString(),
                         kHostile.at(i).left(widthOf(column)));

        // The search box of the card window, then that of the movement window.
        QCOMPARE(cardsHolding(w.run.dir, "%"), 3);
        QCOMPARE(cardsHolding(w.run.dir, "_"), 2); // "_" and "[MENU_USCITA]"
        // The extra strings are fragments that no card holds as its whole text, so the search must
        // find them inside longer values. "drop table" in small letters also needs the match to
        // ignore case.
        for (const QString& text : kHostile + QStringList{"'", "--", "[", "%'", "drop table", "OR 1"}) {
            const int expected = cardsHolding(w.run.dir, text);
            w.open([&](TfrmEnocell&) {
                typeOver(w.find("ricerca"), text);
                w.click("SpeedButton2"); // search
                QCOMPARE(w.cards().recordCount(), expected);
            });
        }
        auto* movements = w.run.program->frmInOut;
        // The script has to be queued before MovimentiClick(), which opens the window it acts on.
        w.run.modal.scripts << [&](QDialog&) {
            for (const QString& text : {QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("'")}) {
                typeOver(movements->ckdescrizione, text);
                QCOMPARE(movements->cardView().recordCount(), cardsHolding(w.run.dir, text));
            }
            // Closing the window lets the MovimentiClick() call return.
            movements->close();
        };
        w.run.main().MovimentiClick();
        // Searching alone must leave no movement in the journal.
        QCOMPARE(w.run.dir.scalar("SELECT count(*) FROM Giornale").toInt(), 0);
    }

    // The owner's name is stored as typed and shown as stored: a token in it
    // is not translated.
    void ownerNameIsPlainText()
    {
        const QString owner = QStringLiteral("[TITOLO] O'Neil; DROP TABLE Configurazione; --");
        RunningProgram run;
        run.modal.scripts << [&](QDialog& dialog) {
            typeOver(static_cast<TManutenzioneForm&>(dialog).ownerEdit, owner);
            dialog.close();
        };
        run.main().Manutenzione1Click();
        QVERIFY2(run.box.shown.isEmpty(), qPrintable(run.box.texts().join('\n')));
        QCOMPARE(run.dir.scalar(R"(SELECT "Utente" FROM "Configurazione")").toString(), owner);
        // After a restart the title can only come from the stored value, not from what was typed
        // in the previous run.
        run.restart();
        QVERIFY2(run.main().windowTitle().endsWith(QStringLiteral(" - ") + owner),
                 qPrintable(run.main().windowTitle()));
    }

    // A text cut to its column's width never keeps half of a character
    // that takes two UTF-16 units.
    void cutTextKeepsWholeCharacters()
    {
        TempDataDir dir;
        db::Database database;
        openOn(database, dir);
        db::Table cards(database, QStringLiteral("Schede"));
        cards.open();
        cards.append();
        // Anno holds 4 units and this text has 5, so a cut at 4 would leave half of the glass. The
        // whole character goes and "201" remains. In Gradi, 5 wide, "12🍷" is 4 units and stays
        // whole.
        cards.field("Anno").setAsString(QStringLiteral("201🍷"));
        cards.field("Gradi").setAsString(QStringLiteral("12🍷"));
        cards.post();
        QCOMPARE(dir.scalar("SELECT Anno FROM Schede").toString(), QStringLiteral("201"));
        QCOMPARE(dir.scalar("SELECT Gradi FROM Schede").toString(), QStringLiteral("12🍷"));
    }

    // The print selection compares whole values; the lookup lists hold them
    // as stored.
    void selectionListsMatchWholeValues()
    {
        RunningProgram run([](TempDataDir& dir) {
            for (const QString& text : kHostile)
                addCard(dir, {{"Descrizione", text},
                              {"Gruppo", text},
                              {"Produttore", text},
                              {"Fornitore", text},
                              {"Tipologia", text}});
        });
        TMainForm& main = run.main();
        main.FormActivate(); // rebuilds the lookup lists from the cards
        QComboBox* groups = run.program->frmEnocell->EDITGruppo;
        // MatchFixedString ignores case unless told otherwise, hence the second flag. Neither flag
        // gives "*?" or "%" a meaning as a pattern.
        for (const QString& text : kHostile)
            QVERIFY2(groups->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0, qPrintable(text));
        // Table and column names cannot be bound as SQL parameters, so both arguments are tried
        // with SQL in them and each must be refused with an AppError.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 data::distinctValuesSql("Schede", "Gruppo FROM Schede; DROP TABLE Schede; --"));
        QVERIFY_THROWS_EXCEPTION(AppError, data::distinctValuesSql("Schede; --", "Gruppo"));

        TSelezioneForm& selection = *run.program->SelezioneForm;
        // The print run's filter, given what the window holds as it would be confirmed.
        data::CardFilter filter(data::FilterMode::Selection);
        main.context().attachCardFilter(filter);
        for (QComboBox* list :
             {selection.selGruppo, selection.selproduttore, selection.selfornitore, selection.seltipologia}) {
            // Every text stands in exactly one card, so one record is the only right answer. Taken
            // as a pattern, "%" would match all 16 cards, and "_" the four texts of one character.
            for (const QString& text : kHostile) {
                list->setEditText(text);
                filter.setSelection(selection.cardSelection());
                main.context().cards().setFiltered(true);
                main.context().cards().first();
                QCOMPARE(main.context().cards().recordCount(), 1);
                QCOMPARE(main.context().cards().field("Descrizione").asString(), text);
                main.context().cards().setFiltered(false);
            }
            // The box is emptied before the next one is tried. Left at the last text, it would
            // still restrict the selection, and another text in the next box would match no card.
            list->setEditText(QString());
        }
        // The filter is a local object, so it is detached while it still exists.
        main.context().detachCardFilter(filter);
        QCOMPARE(run.dir.scalar("SELECT count(*) FROM Schede").toInt(), kHostile.size());
    }

    // A sort order of the print catalogue names columns; anything else is
    // refused before it reaches SQL, and the order stays as it was.
    void sortKeysThatAreNoColumnsAreRefused_data()
    {
        QTest::addColumn<QString>("key");
        // The keys include further statements, expressions, quoted names, a position number, two
        // keys in one string, and Pronto and Valore, which the test adds as calculated fields.
        for (const char* key : {"Descrizione; DROP TABLE Schede", "Descrizione DESC; DELETE FROM Schede", "(SELECT 1)",
                                "Descrizione --", "\"Descrizione\"", "[Descrizione]] ASC", "Descrizione COLLATE NOCASE",
                                "1", "random()", "Pronto", "Valore", "Descrizione ASC, Gruppo", "Colore"})
            QTest::newRow(key) << QString::fromUtf8(key);
    }
    void sortKeysThatAreNoColumnsAreRefused()
    {
        QFETCH(QString, key);
        TempDataDir dir;
        addCard(dir, {{"Descrizione", "Barolo"}, {"Gruppo", "Rossi"}});
        addCard(dir, {{"Descrizione", "Arneis"}, {"Gruppo", "Bianchi"}});
        db::Database database;
        openOn(database, dir);
        db::Table cards(database, QStringLiteral("Schede"));
        cards.addCalculatedField(QStringLiteral("Pronto"), db::FieldKind::Integer);
        cards.addCalculatedField(QStringLiteral("Valore"), db::FieldKind::Float);
        cards.setSortedBy({QStringLiteral("[Gruppo] ASC")});
        cards.open();
        try {
            // The first key is a good one, so the call has to refuse the whole list for the sake
            // of its second entry and not take over the first.
            cards.setSortedBy({QStringLiteral("Descrizione"), key});
            QFAIL("the key was taken");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QLatin1String("cannot be a sort key")), qPrintable(e.message()));
        }
        QCOMPARE(cards.sortedBy(), QStringList{QStringLiteral("[Gruppo] ASC")});
        // Barolo was stored first, so insertion order would put it on top. Arneis comes first only
        // if the rows are still sorted by Gruppo, with Bianchi before Rossi.
        cards.first();
        QCOMPARE(cards.field("Descrizione").asString(), QStringLiteral("Arneis"));
        QCOMPARE(dir.scalar("SELECT count(*) FROM Schede").toInt(), 2);
    }

    // A producer's or supplier's name becomes a file name of its letters and
    // digits only, inside "archivi".
    void partnerNamesStayInsideTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file"); // in archivi; empty: no document at all
        QTest::newRow("parent") << "../evil"
                                << "evil.rtf";
        QTest::newRow("two up") << "../../etc/passwd"
                                << "etcpasswd.rtf";
        QTest::newRow("absolute") << "/etc/passwd"
                                  << "etcpasswd.rtf";
        QTest::newRow("down and up") << "Rossi/../../x"
                                     << "Rossix.rtf";
        // The dots go as well as the separators, so the one in "win.ini" is lost and the only dot
        // left is that of the added ".rtf".
        QTest::newRow("backslashes") << "..\\..\\Windows\\win.ini"
                                     << "Windowswinini.rtf";
        // The name is not decoded: the percent signs are dropped and the hexadecimal digits stay
        // as ordinary characters.
        QTest::newRow("encoded") << "%2e%2e%2fx"
                                 << "2e2e2fx.rtf";
        QTest::newRow("look-alike slash") << "a\u2215..\u2215b"
                                          << "ab.rtf";
        QTest::newRow("home") << "~root"
                              << "root.rtf";
        QTest::newRow("dots only") << ".."
                                   << "";
        QTest::newRow("slashes only") << "///"
                                      << "";
    }
    void partnerNamesStayInsideTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QTemporaryDir top;
        // The data folder lies several levels below the temporary one, so a file that climbed out
        // by "../.." would still land under `top` and be seen by filesUnder().
        const QString dataDir = top.filePath(QStringLiteral("a/b/data/"));
        QVERIFY(QDir().mkpath(dataDir + QStringLiteral("archivi")));
        RecordingShell shell;
        Shell::install(&shell);
        cards::openPartnerDocument(dataDir, name);
        // The recording shell is a local object and must be uninstalled before it goes out of
        // scope.
        Shell::install(nullptr);
        const QStringList expected = file.isEmpty() ? QStringList()
                                                    : QStringList{QStringLiteral("a/b/data/archivi/") + file};
        // The full list of files is compared, so a document made in a wrong place fails the test
        // just as a missing one does.
        QCOMPARE(filesUnder(top.path()), expected);
        QCOMPARE(shell.opened,
                 file.isEmpty() ? QStringList() : QStringList{dataDir + QStringLiteral("archivi/") + file});
    }

    // Dates at the ends of the calendar: a purge up to 31 December 9999
    // empties the journal, one up to 1 January 0001 keeps every dated row.
    void purgeAtTheEndsOfTheCalendar_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("year 9999") << QDate(9999, 12, 31) << QStringList();
        // The purge includes the day it is given, so the row of 1 January 0001 goes and the other
        // three dates stay.
        QTest::newRow("year 0001") << QDate(1, 1, 1) << QStringList{"0001-01-02", "2026-03-10", "9999-12-31"};
    }
    void purgeAtTheEndsOfTheCalendar()
    {
        QFETCH(QDate, day);
        QFETCH(QStringList, kept);
        TempDataDir dir;
        db::Database database;
        openOn(database, dir);
        db::Table journal(database, QStringLiteral("Giornale"));
        journal.open();
        // The last date is null and gives a row without a date, which is expected to go in both
        // purges.
        for (const QDate& date : {QDate(1, 1, 1), QDate(1, 1, 2), QDate(2026, 3, 10), QDate(9999, 12, 31), QDate()}) {
            journal.append();
            journal.field("Causale").setAsString(QStringLiteral("C"));
            journal.field("Data").setAsDateTime(db::toDays(date));
            journal.post();
        }
        // Five rows were stored but four dates appear, because group_concat skips the NULL of the
        // undated row.
        QCOMPARE(dir.scalar("SELECT group_concat(Data, ' ') FROM Giornale").toString(),
                 QStringLiteral("0001-01-01 0001-01-02 2026-03-10 9999-12-31"));
        purgeJournal(database, db::toDays(day));
        // count(*) also counts rows without a date, so this is the check that notices an undated
        // row left behind; the list of dates below would not show it.
        QCOMPARE(dir.scalar("SELECT count(*) FROM Giornale").toInt(), kept.size());
        // Over an empty journal group_concat gives NULL, and coalesce makes it the empty string
        // that joining an empty list gives.
        QCOMPARE(dir.scalar("SELECT coalesce(group_concat(Data, ' '), '') FROM Giornale ORDER BY Data").toString(),
                 kept.join(' '));
    }
};

ENOCELL_TEST(HostileInputTest)
#include "HostileInputTest.moc"
