/*
 * Types into the card window with real key events and checks three things: where the focus goes,
 * what the boxes show and what reaches the table Schede. A test usually fills a temporary
 * database, opens the window through CardWindow, works on it in a lambda and queries the stored
 * row afterwards. Leaving the lambda closes the window, which itself confirms a changed card, so
 * some tests store without pressing Confirm. Tests whose text depends on decimal signs or date
 * order set the locale before building the window.
 */
#include "CardWindow.h"
#include "ScopedTimeZone.h"
#include "TestMain.h"

#include "widgets/DBGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QStatusBar>

namespace {

// The general markup of 2.5 differs from the card's own 1.8, so a price worked out with the wrong
// one can be told apart. The selling price of 79 is not the product either: 44 x 1.8 is 79.2.
void oneCard(TempDataDir& dir)
{
    dir.exec("UPDATE Configurazione SET Ricarico = 2.5");
    addCard(dir, {{"Codice", "B1"},
                  {"Descrizione", "Barolo"},
                  {"Prezzo_Acq", 44.0},
                  {"Ricarico", 1.8},
                  {"Prezzo_Ven", 79.0},
                  {"Quantita", 0}});
}

// The Confirm button is visible only during an edit, so its visibility tells whether the card is
// open for changes.
bool editLayout(const CardWindow& w) { return w.find("btnConferma")->isVisible(); }

// Gives the object name of the widget with the focus, or an empty string when nothing has it, so a
// lost focus fails a comparison instead of crashing.
QString focused()
{
    QWidget* w = QApplication::focusWidget();
    // A drop-down's own text box stands for the drop-down.
    if (w && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

// The locale (and time zone) a test types in, for its length.
class TypingLocale {
public:
    // Declare it before the CardWindow: the window is then built under this locale and destroyed
    // before the locale is put back.
    TypingLocale(const QLocale& locale, const char* zone) : m_zone(zone) { QLocale::setDefault(locale); }
    // Goes back to the system locale, not to whatever default was set before. The time zone member
    // is destroyed after this body has run.
    ~TypingLocale() { QLocale::setDefault(QLocale::system()); }

private:
    ScopedTimeZone m_zone;
};

}

// The wine-card window driven from the keyboard, as a person types a card.
class TypingTest : public QObject {
    Q_OBJECT

private slots:
    void aNewCardTypedThroughTheTabOrder_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("lastLoad");
        QTest::addColumn<QString>("due");
        // The two rows type the same days in the order of their locale. 05062025 and 06052025 both
        // mean 5 June 2025, and the due date is 30 September 2031 in both. The zones lie at
        // opposite ends of the clock, 14 hours ahead of UTC and 11 behind, so a date passed
        // through UTC would slip by a day in one of them.
        QTest::newRow("Italian, far east")
            << QLocale(QLocale::Italian, QLocale::Italy) << QByteArray("Pacific/Kiritimati") << "05062025"
            << "30/09/2031";
        QTest::newRow("English, far west")
            << QLocale(QLocale::English, QLocale::UnitedStates) << QByteArray("Pacific/Pago_Pago") << "06052025"
            << "9/30/2031";
    }
    void aNewCardTypedThroughTheTabOrder()
    {
        QFETCH(QLocale, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QString, lastLoad);
        QFETCH(QString, due);
        // Set before the window exists, because boxes may take their formats from the default
        // locale when they are made.
        TypingLocale typing(locale, zone.constData());
        CardWindow w(oneCard);
        // Every stop of the tab order and what is typed there; "" passes over it.
        const QList<std::pair<const char*, QString>> stops{{"EditCODICE", "L-21"},
                                                           {"EDITGruppo", "Bianchi"},
                                                           {"EditDESCRIZION", "Lugana"},
                                                           {"EditANNO", "2021"},
                                                           {"EditGRADI", "12,5"},
                                                           {"EditZona", "Garda"},
                                                           {"EditRegione", "Lombardia"},
                                                           {"EDITProduttore", "Zenato"},
                                                           {"EditFORNITORE", "Enoteca Sud"},
                                                           {"EditCOMPOSIZIO", "Turbiana"},
                                                           {"EditTipologia", "Fermo"},
                                                           {"EditCapacita", "0,75"},
                                                           {"Editcarta", " "},
                                                           {"DBEdit9", "A3"},
                                                           {"BitBtn1", ""},
                                                           {"EditDegustazione", "Fresco, sapido"},
                                                           {"EditP1", "8"},
                                                           {"EditP2", "7"},
                                                           {"EditP3", "9"},
                                                           {"EditUltimoCarico", lastLoad},
                                                           {"EditPrezzoAcq", "4,5"},
                                                           {"EditRicarico", "2,2"},
                                                           {"EditScadenza", due},
                                                           {"EditPrezzoVen", ""},
                                                           {"EditScorta", "6"},
                                                           {"EditPrezzoBic", "3"},
                                                           {"EditGiacenza", "12"},
                                                           {"EditNOTE", "Da bere entro il 2031"},
                                                           {"btnConferma", ""},
                                                           {"btnAnnulla", ""}};
        w.open([&](TfrmEnocell& window) {
            // QApplication::focusWidget() is null unless a window of the program is active, and
            // the loop below sends its keys there.
            window.activateWindow();
            QTest::keyClick(w.find("ricerca"), Qt::Key_N, Qt::ControlModifier); // New
            QVERIFY(editLayout(w));
            for (qsizetype i = 0; i < stops.size(); ++i) {
                // The focus is checked before typing, so a stop out of order fails here under its
                // own name and not later as a wrong column.
                QCOMPARE(focused(), QLatin1String(stops.at(i).first));
                if (!stops.at(i).second.isEmpty())
                    QTest::keyClicks(QApplication::focusWidget(), stops.at(i).second);
                // No Tab after the last stop: the focus has to stay on btnAnnulla for the step
                // back that follows.
                if (i + 1 < stops.size())
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
            // Back from Cancel to Confirm, which also proves the tab order works in reverse for
            // this pair.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(focused(), QStringLiteral("btnConferma"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // Confirm
            QVERIFY(!editLayout(w));
        });
        // The whole card went in without one message, so no box refused its text. Decimals are
        // typed with a comma in both rows, the English one included.
        QCOMPARE(w.run.box.texts(), QStringList());
        // Several values differ from what was typed. The blank on Editcarta ticks it and is stored
        // as 1. Gradi and Capacita keep their comma because they are texts, while the prices
        // become numbers. Prezzo_Ven was passed over and comes from 4.5 x 2.2 = 9.9, the markup
        // typed on the card and not the general 2.5.
        const QList<std::pair<const char*, QVariant>> expected{{"Codice", "L-21"},
                                                               {"Gruppo", "Bianchi"},
                                                               {"Anno", "2021"},
                                                               {"Gradi", "12,5"},
                                                               {"Zona", "Garda"},
                                                               {"Regione", "Lombardia"},
                                                               {"Produttore", "Zenato"},
                                                               {"Fornitore", "Enoteca Sud"},
                                                               {"Composizione", "Turbiana"},
                                                               {"Tipologia", "Fermo"},
                                                               {"Capacita", "0,75"},
                                                               {"Incarta", "1"},
                                                               {"Collocazione", "A3"},
                                                               {"Degustazione", "Fresco, sapido"},
                                                               {"Punti1", 8.0},
                                                               {"Punti2", 7.0},
                                                               {"Punti3", 9.0},
                                                               {"Ultimo_carico", "2025-06-05"},
                                                               {"Prezzo_Acq", 4.5},
                                                               {"Ricarico", 2.2},
                                                               {"Scadenza", "2031-09-30"},
                                                               {"Prezzo_Ven", 9.9},
                                                               {"Scorta", 6.0},
                                                               {"Prezzo_Bic", 3.0},
                                                               {"Quantita", 12.0},
                                                               {"Note", "Da bere entro il 2031"}};
        for (const auto& [column, value] : expected) {
            const QVariant stored = w.stored(
                QStringLiteral("SELECT %1 FROM Schede WHERE Descrizione = 'Lugana'").arg(QLatin1String(column)));
            // Numbers are compared with a tolerance, since a product such as 4.5 x 2.2 need not be
            // exactly 9.9 in binary. qFuzzyCompare does not work against zero, so keep zeros out
            // of the expected numbers.
            if (value.typeId() == QMetaType::Double)
                QVERIFY2(qFuzzyCompare(stored.toDouble(), value.toDouble()), column);
            else
                QCOMPARE(stored.toString(), value.toString());
        }
    }

    void modifyAndDeleteFromTheKeyboard()
    {
        TypingLocale typing(QLocale(QLocale::Italian, QLocale::Italy), "Europe/Rome");
        CardWindow w([](TempDataDir& dir) {
            addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Scadenza", "2030-01-31"}, {"Quantita", 0}});
        });
        w.open([&](TfrmEnocell& window) {
            window.activateWindow();
            QTest::keyClick(w.find("ricerca"), Qt::Key_F2); // Modify: the focus on the code
            QCOMPARE(focused(), QStringLiteral("EditCODICE"));
            // Two Tabs lead from the code past the group to the description.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Tab selects the whole text of a line edit, so typing at once would replace "Barolo".
            // End drops the selection and puts the cursor behind it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            QTest::keyClicks(QApplication::focusWidget(), " Riserva");
            // The due date emptied over its whole text stores no date.
            auto* due = w.find("EditScadenza");
            due->setFocus();
            QTest::keyClick(due, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(due, Qt::Key_Backspace);
            QTest::keyClick(due, Qt::Key_S, Qt::ControlModifier); // Confirm
            QVERIFY(!editLayout(w));
        });
        QCOMPARE(w.stored("SELECT Descrizione FROM Schede").toString(), QStringLiteral("Barolo Riserva"));
        // The column must be null. An empty string would fail here.
        QVERIFY(w.stored("SELECT Scadenza FROM Schede").isNull());
        // The answer has to be in place before the click, because the delete question is asked
        // during it.
        w.run.box.answers = {true};
        w.open([&](TfrmEnocell&) { w.click("btnDelete"); });
        QCOMPARE(w.cardCount(), 0);
    }

    // Each row names a box, the text typed, the column and the stored form. The date 01/02/2033 is
    // read day first and becomes 2033-02-01; read month first it would be 2033-01-02. The price
    // typed with a comma comes back with a point, as a number turned into text.
    void confirmTakesTheBoxBeingTypedIn_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        // This box already has the focus when Confirm moves it there, so the move alone cannot
        // make the box hand over its text.
        QTest::newRow("the code, where Confirm puts the focus") << "EditCODICE"
                                                                << "X9"
                                                                << "Codice"
                                                                << "X9";
        QTest::newRow("a text") << "EditNOTE"
                                << "ultima nota"
                                << "Note"
                                << "ultima nota";
        QTest::newRow("a drop-down") << "EDITProduttore"
                                     << "Vietti"
                                     << "Produttore"
                                     << "Vietti";
        QTest::newRow("a price") << "EditPrezzoVen"
                                 << "81,5"
                                 << "Prezzo_Ven"
                                 << "81.5";
        QTest::newRow("a date") << "EditScadenza"
                                << "01/02/2033"
                                << "Scadenza"
                                << "2033-02-01";
    }
    void confirmTakesTheBoxBeingTypedIn()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        TypingLocale typing(QLocale(QLocale::Italian, QLocale::Italy), "Europe/Rome");
        CardWindow w(oneCard);
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            w.type(box.toLatin1().constData(), typed);
            // Pressed with the focus still in the box. No Tab has gone before, so Confirm itself
            // has to collect the pending text.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!editLayout(w));
        });
        QCOMPARE(w.stored("SELECT " + column + " FROM Schede").toString(), stored);
    }

    // Closing takes three paths here: a complete card is stored, one without a name keeps the
    // window open, and an untouched new card is dropped silently.
    void closingAChangedCardConfirmsIt()
    {
        CardWindow w(oneCard);
        // Closed with a name and a price: stored with the default selling price.
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            w.type("EditDESCRIZION", "Lugana");
            // The lambda ends without a confirm, so the close that follows has to store the card.
            w.type("EditPrezzoAcq", "4");
        });
        // No markup or selling price was typed, so the general markup applies: 4 x 2.5 = 10.
        QCOMPARE(w.stored("SELECT Prezzo_Ven FROM Schede WHERE Descrizione = 'Lugana'").toDouble(), 10.0);
        QVERIFY(w.run.box.shown.isEmpty());

        // Closed without a name: refused, the window stays on the card until Escape abandons it.
        w.open([&](TfrmEnocell& window) {
            w.click("btnNew");
            QCOMPARE(focused(), QStringLiteral("EditCODICE")); // New starts at the first box
            w.type("EditPrezzoAcq", "6");
            // Closed by hand so that the refusal can be looked at while the window is still open.
            window.close();
            QVERIFY(window.isVisible());
            QVERIFY(editLayout(w));
            QCOMPARE(w.run.box.texts(), QStringList{"   " + w.run.main().context().traduci("[MSG_OBB_DESCR]") + "   "});
            // The typed price survives the refusal, so the user only has to add the name.
            QCOMPARE(w.find<QLineEdit>("EditPrezzoAcq")->text(), QStringLiteral("6"));
            // Escape ends the edit, and with nothing left to confirm the next close goes through.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!editLayout(w));
            window.close();
            QVERIFY(!window.isVisible());
        });
        // Barolo and the Lugana stored above. The abandoned card left no row.
        QCOMPARE(w.cardCount(), 2);
        QCOMPARE(w.run.box.shown.size(), 1);

        // Nothing typed: nothing stored, nothing asked.
        w.open([&](TfrmEnocell&) { w.click("btnNew"); });
        QCOMPARE(w.cardCount(), 2);
        // Still the one message from the refused close, so the empty card raised no second one.
        QCOMPARE(w.run.box.shown.size(), 1);
    }

    void theMarkupShowsItsDecimals()
    {
        CardWindow w(oneCard);
        // Taken from the default locale, so the expected texts hold wherever the test runs.
        const QString sep = QLocale().decimalPoint();
        w.open([&](TfrmEnocell&) {
            QCOMPARE(w.text("EditRicarico"), "1" + sep + "8");
            // The price is padded to two decimals while the markup just above shows only the one
            // it has.
            QCOMPARE(w.text("EditPrezzoVen"), "79" + sep + "00");
            w.click("btnfind");
            auto* grid = w.find<DBGrid>("schedeGrid");
            // The column is looked up by its translated caption, so the test does not depend on
            // the column order. It stays -1 when no caption matches, which the check after the
            // loop catches.
            int markup = -1;
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                if (grid->model()->headerData(c, Qt::Horizontal).toString()
                    == w.run.main().context().traduci("[RICARICO]"))
                    markup = c;
            QVERIFY(markup >= 0);
            QCOMPARE(grid->model()->index(0, markup).data().toString(), "1" + sep + "8");
            // As many decimals as the markup has, no more.
            w.click("btnModify");
            w.type("EditRicarico", "1" + sep + "125");
            w.click("btnConferma");
            QCOMPARE(w.text("EditRicarico"), "1" + sep + "125");
            // The grid has to show the new markup after the confirm, without being opened again.
            QCOMPARE(grid->model()->index(0, markup).data().toString(), "1" + sep + "125");
        });
        QCOMPARE(w.stored("SELECT Ricarico FROM Schede").toDouble(), 1.125);
    }

    // The typed word differs from the listed one only in case. A box that completes or matches
    // without regard to case could swap in the list's "Allegrini", and the card would then store a
    // spelling nobody typed.
    void lookupBoxesStoreTheCaseTyped()
    {
        const std::pair<const char*, const char*> boxes[] = {
            {"EDITGruppo", "Gruppo"},         {"EditZona", "Zona"},           {"EditRegione", "Regione"},
            {"EDITProduttore", "Produttore"}, {"EditFORNITORE", "Fornitore"}, {"EditTipologia", "Tipologia"},
            {"EditCapacita", "Capacita"},
        };
        CardWindow w([&](TempDataDir& dir) {
            addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}});
            // Every list offers "Allegrini"; the card holds none of them.
            addCard(dir, {{"Codice", "A1"},
                          {"Descrizione", "Amarone"},
                          {"Gruppo", "Allegrini"},
                          {"Zona", "Allegrini"},
                          {"Regione", "Allegrini"},
                          {"Produttore", "Allegrini"},
                          {"Fornitore", "Allegrini"},
                          {"Tipologia", "Allegrini"},
                          {"Capacita", "Allegrini"}});
        });
        w.open([&](TfrmEnocell& window) {
            // Brings the values of the seeded cards into the drop-downs, and the card to be edited
            // is located afterwards.
            window.rebuildLookupLists();
            QVERIFY(w.cards().locate("Codice", "B1"));
            w.click("btnModify");
            for (const auto& [box, column] : boxes) {
                // Without the entry in the list there would be nothing to swap in, and the test
                // would pass without proving anything.
                QVERIFY2(w.find<QComboBox>(box)->findText("Allegrini") >= 0, box);
                w.type(box, "ALLEGRINI");
                // The text is checked once the box has been left, because a swap could happen at
                // that moment and not while typing.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QCOMPARE(w.find<QComboBox>(box)->currentText(), QStringLiteral("ALLEGRINI"));
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!editLayout(w));
        });
        // The database is checked as well, since a box could show one spelling and store another.
        for (const auto& [box, column] : boxes)
            QCOMPARE(w.stored(QStringLiteral("SELECT %1 FROM Schede WHERE Codice = 'B1'").arg(QLatin1String(column)))
                         .toString(),
                     QStringLiteral("ALLEGRINI"));
    }

    // Counted from the note: one Tab reaches Confirm, two reach Cancel. The expected description
    // tells which button Enter pressed.
    void enterOnAFocusedButtonPressesIt_data()
    {
        QTest::addColumn<int>("tabsPastTheNote");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Confirm") << 1 << "Barolo Riserva";
        QTest::newRow("Cancel") << 2 << "Barolo";
    }
    void enterOnAFocusedButtonPressesIt()
    {
        QFETCH(int, tabsPastTheNote);
        QFETCH(QString, stored);
        CardWindow w(oneCard);
        w.open([&](TfrmEnocell& window) {
            window.activateWindow();
            w.click("btnModify");
            w.type("EditDESCRIZION", "Barolo Riserva");
            // The focus is set directly on the note, so the counts in the rows start from a known
            // place.
            w.find("EditNOTE")->setFocus();
            for (int i = 0; i < tabsPastTheNote; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            // Makes sure the Enter that follows goes to a button, whatever the tab order did.
            QVERIFY(qobject_cast<QPushButton*>(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Both buttons end the edit, so this alone does not tell them apart. The stored
            // description does.
            QVERIFY(!editLayout(w));
        });
        QCOMPARE(w.stored("SELECT Descrizione FROM Schede").toString(), stored);
    }

    // 31 February has the right form but does not exist, so the message must explain the date and
    // not just reject the text.
    void anImpossibleDateSaysWhyAndWaitsForCorrection_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("reason");
        QTest::newRow("English") << "english.lng"
                                 << "'31/02/2027' is not a day of the calendar: type the date as dd/mm/yyyy, such as "
                                    "31/12/2026";
        QTest::newRow("Italian") << "italiano.lng"
                                 << "'31/02/2027' non è un giorno del calendario: scrivere la data come gg/mm/aaaa, "
                                    "per esempio 31/12/2026";
    }
    void anImpossibleDateSaysWhyAndWaitsForCorrection()
    {
        QFETCH(QString, language);
        QFETCH(QString, reason);
        TypingLocale typing(QLocale(QLocale::Italian, QLocale::Italy), "Europe/Rome");
        CardWindow w([&](TempDataDir& dir) {
            QFile::remove(dir.file("language.ini"));
            // The language has to be in place before the window opens, as the whole reason is
            // compared word for word.
            QVERIFY(QFile::copy(dir.file(language), dir.file("language.ini")));
            addCard(dir, {{"Codice", "B1"}, {"Descrizione", "Barolo"}, {"Scadenza", "2030-01-31"}});
        });
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            w.type("EditScadenza", "31/02/2027");
            QTest::keyClick(w.find("EditScadenza"), Qt::Key_Tab);
            // Refused, said beside the box and in the status bar; the text stays.
            QCOMPARE(w.text("EditScadenza"), QStringLiteral("31/02/2027"));
            QCOMPARE(w.find("EditScadenza")->toolTip(), reason);
            QCOMPARE(w.find<QStatusBar>("StatusBar1")->currentMessage(), reason);
            // Leaving the box only hints. A message box appears later, when Confirm is tried with
            // the bad date still there.
            QVERIFY(w.run.box.shown.isEmpty());
            // Confirm does not store the old date behind it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            // Confirm reports the same reason with a full stop added, and the edit stays open with
            // the typed text.
            QCOMPARE(w.errors(), QStringList{reason + "."});
            QVERIFY(editLayout(w));
            QCOMPARE(w.text("EditScadenza"), QStringLiteral("31/02/2027"));
            // Left again after another hint took the status bar: said again.
            w.find<QStatusBar>("StatusBar1")->showMessage(QStringLiteral("another hint"));
            // Entering and leaving again without a change has to repeat the hint, or the user
            // would see only the unrelated text in the status bar.
            w.find("EditScadenza")->setFocus();
            QTest::keyClick(w.find("EditScadenza"), Qt::Key_Tab);
            QCOMPARE(w.find<QStatusBar>("StatusBar1")->currentMessage(), reason);
            // Escape in the box gives the old date back, and the edit goes on.
            w.find("EditScadenza")->setFocus();
            // With a refused date in the box, Escape undoes just that box: 2030-01-31 is shown
            // again as 31/01/2030 and the card stays in edit.
            QTest::keyClick(w.find("EditScadenza"), Qt::Key_Escape);
            QCOMPARE(w.text("EditScadenza"), QStringLiteral("31/01/2030"));
            QVERIFY(editLayout(w));
            // A valid date after the refusals has to be accepted, so no leftover of the earlier
            // error may block Confirm.
            w.type("EditScadenza", "28/02/2027");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!editLayout(w));
        });
        QCOMPARE(w.stored("SELECT Scadenza FROM Schede").toString(), QStringLiteral("2027-02-28"));
    }

    // Letters and blanks vanish while digits, the comma and a leading minus stay. "New Year 8" and
    // "12,50 EUR" also contain an e, which a number box that allows exponents could let through.
    void numberBoxesRefuseLettersAsTheyAreTyped_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("stored");
        QTest::newRow("a score") << "EditP1"
                                 << "New Year 8"
                                 << "8"
                                 << "Punti1" << 8.0;
        QTest::newRow("a price with its currency") << "EditPrezzoAcq"
                                                   << "12,50 EUR"
                                                   << "12,50"
                                                   << "Prezzo_Acq" << 12.5;
        QTest::newRow("a negative stock") << "EditGiacenza"
                                          << "-3 bt"
                                          << "-3"
                                          << "Quantita" << -3.0;
    }
    void numberBoxesRefuseLettersAsTheyAreTyped()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, column);
        QFETCH(double, stored);
        TypingLocale typing(QLocale(QLocale::Italian, QLocale::Italy), "Europe/Rome");
        CardWindow w(oneCard);
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            const QByteArray name = box.toLatin1();
            w.type(name.constData(), typed);
            // Read before the Tab, so it shows what the keys left in the box and not a clean-up
            // done on leaving it.
            QCOMPARE(w.text(name.constData()), shown);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!editLayout(w));
        });
        // The extra characters are dropped without a message, unlike pasted text, which is refused
        // with one.
        QCOMPARE(w.run.box.texts(), QStringList());
        QCOMPARE(w.stored("SELECT " + column + " FROM Schede").toDouble(), stored);
    }

    void theNameIsStoredWithoutBlanksAroundIt()
    {
        CardWindow w(oneCard);
        w.open([&](TfrmEnocell&) {
            w.click("btnNew");
            w.type("EditCODICE", "L1");
            // Three blanks count as no name, so the confirm is refused as if the box were empty.
            w.type("EditDESCRIZION", "   ");
            w.click("btnConferma");
            QCOMPARE(w.run.box.texts(), QStringList{"   " + w.run.main().context().traduci("[MSG_OBB_DESCR]") + "   "});
            QVERIFY(editLayout(w));
            // Only the seeded Barolo is there, so the refused card was not stored under a blank
            // name.
            QCOMPARE(w.cardCount(), 1);
            w.type("EditDESCRIZION", "  Lugana ");
            w.click("btnConferma");
            QVERIFY(!editLayout(w));
            // The box itself shows the trimmed name after the confirm, in step with the stored
            // row.
            QCOMPARE(w.text("EditDESCRIZION"), QStringLiteral("Lugana"));
        });
        QCOMPARE(w.stored("SELECT Descrizione FROM Schede WHERE Codice = 'L1'").toString(), QStringLiteral("Lugana"));
    }

    // Covers a drop-down and three text boxes, so both kinds of box must flatten what is pasted.
    void pastedLineBreaksAndTabsAreStoredAsBlanks()
    {
        CardWindow w(oneCard);
        const char* const boxes[] = {"EDITProduttore", "EditCOMPOSIZIO", "EditDegustazione", "EditNOTE"};
        w.open([&](TfrmEnocell&) {
            w.click("btnModify");
            for (const char* name : boxes) {
                // Holds a line feed, a tab and a carriage return with line feed. Each becomes one
                // blank, so the last pair must not leave two.
                QApplication::clipboard()->setText(QStringLiteral("Riga uno\nRiga due\tcon tab\r\nfine"));
                // Empties the box first, so the stored text is the pasted one alone.
                w.type(name, QString());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                // The typed mark has to land behind the pasted text, which shows that the box
                // still takes keys at the right place.
                QTest::keyClicks(QApplication::focusWidget(), "!");
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
            QVERIFY(!editLayout(w));
        });
        const QString flat = QStringLiteral("Riga uno Riga due con tab fine!");
        for (const char* column : {"Produttore", "Composizione", "Degustazione", "Note"})
            QCOMPARE(w.stored(QStringLiteral("SELECT %1 FROM Schede").arg(QLatin1String(column))).toString(), flat);
        // Searches with the flat text as a bound value, so the stored text must equal it for the
        // database too and not only once read back.
        QCOMPARE(w.run.dir.scalar("SELECT count(*) FROM Schede WHERE Produttore = ?", {flat}).toInt(), 1);
    }
};

ENOCELL_TEST(TypingTest)
#include "TypingTest.moc"
