/*
 * Fills cellar databases with made-up wine cards and journal movements. Both generators open the
 * file, write their rows through one prepared INSERT inside a single transaction, commit and
 * close. What they write comes from one seeded random engine per call, so the order and number of
 * draws are part of the result: a draw added, dropped or moved changes the rows after it. The
 * journal takes its wines from the cards already in the file, so cards have to be generated first
 * if the movements are to refer to them.
 */
#include "CellarGenerator.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <QStringList>
#include <QTime>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Besides the description, a name supplies the code's prefix (its first three letters in capitals)
// and the zone (its first word): "Roero Arneis" gives "ROE" and "Roero". Prefixes repeat, as
// "Barolo" and "Barbaresco" both give "BAR", so they do not identify a card.
const QStringList kDenominations = {"Barolo",
                                    "Barbaresco",
                                    "Barbera d'Alba",
                                    "Dolcetto di Dogliani",
                                    "Roero Arneis",
                                    "Gavi",
                                    "Brunello di Montalcino",
                                    "Rosso di Montalcino",
                                    "Chianti Classico",
                                    "Vino Nobile di Montepulciano",
                                    "Bolgheri Rosso",
                                    "Morellino di Scansano",
                                    "Amarone della Valpolicella",
                                    "Valpolicella Ripasso",
                                    "Soave Classico",
                                    "Lugana",
                                    "Prosecco Superiore",
                                    "Franciacorta",
                                    "Trento",
                                    "Lagrein",
                                    "Gewürztraminer",
                                    "Müller-Thurgau",
                                    "Friulano",
                                    "Ribolla Gialla",
                                    "Verdicchio dei Castelli di Jesi",
                                    "Montepulciano d'Abruzzo",
                                    "Cerasuolo d'Abruzzo",
                                    "Sagrantino di Montefalco",
                                    "Taurasi",
                                    "Fiano di Avellino",
                                    "Greco di Tufo",
                                    "Aglianico del Vulture",
                                    "Primitivo di Manduria",
                                    "Salice Salentino",
                                    "Etna Rosso",
                                    "Etna Bianco",
                                    "Nero d'Avola",
                                    "Cannonau di Sardegna",
                                    "Vermentino di Gallura",
                                    "Passito di Pantelleria"};
// Repeated entries act as weights, since pick() gives each position the same chance: three of the
// fifteen are empty, so about one card in five has the bare denomination as its description.
const QStringList kCrus = {"",         "",         "",       "Riserva",    "Superiore",
                           "Classico", "Cannubi",  "Bussia", "Vigna Alta", "Sorì",
                           "Poggio",   "Le Coste", "Cru",    "Selezione",  "Vecchie Vigne"};
const QStringList kGrapes = {"Nebbiolo",
                             "Barbera",
                             "Dolcetto",
                             "Sangiovese",
                             "Corvina, Rondinella",
                             "Garganega",
                             "Glera",
                             "Chardonnay",
                             "Pinot Nero",
                             "Lagrein",
                             "Friulano",
                             "Verdicchio",
                             "Montepulciano",
                             "Aglianico",
                             "Fiano",
                             "Primitivo",
                             "Nerello Mascalese",
                             "Cannonau",
                             "Vermentino",
                             "Cabernet Sauvignon, Merlot"};
const QStringList kProducers = {"Cantina Borgogno",
                                "Vietti",
                                "Pecchenino",
                                "Biondi-Santi",
                                "Castello di Ama",
                                "Allegrini",
                                "Zenato",
                                "Pieropan",
                                "Bisol",
                                "Ca' del Bosco",
                                "Ferrari",
                                "Cantina Tramin",
                                "Livio Felluga",
                                "Gravner",
                                "Bucci",
                                "Valentini",
                                "Arnaldo Caprai",
                                "Mastroberardino",
                                "Feudi di San Gregorio",
                                "Benanti",
                                "Planeta",
                                "Sella & Mosca",
                                "Capichera",
                                "Donnafugata",
                                "Tenuta San Guido"};
const QStringList kSuppliers = {
    "Enodistribuzione Nord", "Vinarium Toscana", "Veneta Vini",  "Lombardia Selezioni", "Alpe Vini",
    "Adriatica Vini",        "Sud Vini",         "Sicilia Vini", "Sardegna Wine"};
const QStringList kRegions = {
    "Piemonte", "Toscana", "Veneto", "Lombardia", "Trentino-Alto Adige", "Friuli-Venezia Giulia",
    "Marche",   "Abruzzo", "Umbria", "Campania",  "Basilicata",          "Puglia",
    "Sicilia",  "Sardegna"};
const QStringList kGroups = {"Rossi", "Bianchi", "Bollicine", "Rosati", "Dolci e passiti"};
const QStringList kTypes = {"Rosso fermo", "Bianco fermo", "Spumante", "Rosato", "Passito", "Orange"};
// Three of the six entries are the same size, so about half the cards get it.
const QStringList kSizes = {"0,375 l", "0,5 l", "0,75 l", "0,75 l", "0,75 l", "1,5 l"};
// Two of the eight are empty, which leaves about a quarter of the cards with no tasting text.
const QStringList kNotes = {"",
                            "",
                            "Frutto rosso, tannino fine",
                            "Fiori bianchi, mandorla",
                            "Speziato, lungo",
                            "Agrumi, sapido",
                            "Ciliegia matura, tabacco",
                            "Crosta di pane, perlage fine"};

}

// Adds `count` cards to whatever the table already holds. The numbers in the codes restart at 0
// with each call, so a second call on the same file can repeat codes.
void generateCards(const QString& databasePath, int count, unsigned seed)
{
    // The one source of chance for all columns. The engine's sequence is fixed by the C++ standard
    // but that of the distributions is not, so another standard library may give other cards for
    // the same seed.
    std::mt19937 random(seed);
    // The bounds of the distribution are inclusive, hence size() - 1. An empty list would make the
    // range 0 to -1, which is not allowed.
    auto pick = [&random](const QStringList& from) {
        return from.at(int(std::uniform_int_distribution<int>(0, int(from.size()) - 1)(random)));
    };
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    db::Database database;
    database.setFileName(databasePath);
    database.open();
    // One transaction around all the inserts; otherwise SQLite would commit each row by itself,
    // which is far slower for large cellars.
    db::Transaction transaction(database);
    // The 21 columns are matched to the values below by position alone: a column added or moved
    // here needs the same change in the list.
    db::Statement insert(database.handle(),
                         "INSERT INTO Schede (Codice, Descrizione, Composizione, Anno, Gradi, Produttore, Fornitore, "
                         "Zona, Regione, Gruppo, Tipologia, Capacita, Collocazione, Quantita, Prezzo_Acq, Ricarico, "
                         "Prezzo_Ven, Scorta, Degustazione, Ultimo_carico, Scadenza) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < count; ++i) {
        // Drawn ahead of the list because each is used in more than one place there: the
        // denomination in the code, description and zone, the year also in the expiry date, price
        // and markup also in the sale price.
        const QString denomination = pick(kDenominations);
        const QString cru = pick(kCrus);
        const int year = between(1995, 2024);
        // Drawn in whole cents, so purchase prices run from 4.50 to 250.00 in steps of a cent. The
        // markup is drawn in tenths, from 1.5 to 3.0.
        const double price = between(450, 25000) / 100.0;
        const double markup = between(15, 30) / 10.0;
        // A braced list is evaluated from left to right, which keeps the draws in a fixed order.
        // Example for i = 42 and "Barolo": the code is "BAR-000042"; draws 13 and 1 give the
        // strength "13,5"; 3 and 7 give the place "D07"; 12.34 at a markup of 1.7 is 20.978,
        // stored as 20.98. One card in four gets no sale price and one in five no expiry date.
        // Days stop at 28 so that they exist in every month. Region, grapes and group are drawn
        // independently of the denomination, so the combinations need not exist in reality.
        QVariantList values = {
            QStringLiteral("%1-%2").arg(denomination.left(3).toUpper()).arg(i, 6, 10, QLatin1Char('0')),
            cru.isEmpty() ? denomination : denomination + QLatin1Char(' ') + cru,
            pick(kGrapes),
            QString::number(year),
            QStringLiteral("%1,%2").arg(between(11, 16)).arg(between(0, 1) * 5),
            pick(kProducers),
            pick(kSuppliers),
            denomination.section(QLatin1Char(' '), 0, 0),
            pick(kRegions),
            pick(kGroups),
            pick(kTypes),
            pick(kSizes),
            QStringLiteral("%1%2").arg(QChar(u'A' + between(0, 11))).arg(between(1, 40), 2, 10, QLatin1Char('0')),
            double(between(0, 60)),
            price,
            markup,
            between(0, 3) == 0 ? QVariant() : QVariant(std::round(price * markup * 100) / 100),
            double(between(0, 12)),
            pick(kNotes),
            QStringLiteral("20%1-%2-%3")
                .arg(between(20, 25))
                .arg(between(1, 12), 2, 10, QLatin1Char('0'))
                .arg(between(1, 28), 2, 10, QLatin1Char('0')),
            between(0, 4) == 0 ? QVariant() : QVariant(QStringLiteral("%1-12-31").arg(year + between(3, 25))),
        };
        insert.bindAll(values);
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so each
        // round leaves it ready for the next.
        insert.reset();
    }
    transaction.commit();
    database.close();
}

// Returns an empty list for a table without cards; generateJournal() relies on that to switch to
// made-up wines.
std::vector<JournalWine> journalWines(db::Database& database)
{
    std::vector<JournalWine> wines;
    // The column order follows the fields of JournalWine, which are filled by position below. The
    // fixed ORDER BY matters too: generateJournal() draws wines by index, so another order would
    // give another journal for the same seed.
    db::Statement cards(database.handle(),
                        "SELECT Codice, Descrizione, Anno, Prezzo_Acq, Prezzo_Ven FROM Schede ORDER BY ID");
    while (cards.step())
        wines.push_back({cards.text(0), cards.text(1), cards.text(2), cards.real(3), cards.real(4)});
    return wines;
}

// Prepares the INSERT once for all rows, so the database has to be open before a writer is made.
JournalWriter::JournalWriter(db::Database& database)
    : m_insert(database.handle(), "INSERT INTO Giornale (Causale, Data, Codice, Descrizione, Anno, Quantita, "
                                  "Prezzo_acq, Prezzo_ven) VALUES (?,?,?,?,?,?,?,?)")
{}

// The direction is stored twice, as the letter and as the sign of the quantity, so `bottles` is
// passed as a positive number: 6 bottles unloaded become "S" and -6. A null `date` is handed on as
// it is, for a row without a date.
void JournalWriter::write(bool load, const QVariant& date, const JournalWine& wine, int bottles)
{
    m_insert.bindAll({load ? QStringLiteral("C") : QStringLiteral("S"), date, wine.code, wine.name, wine.year,
                      double(load ? bottles : -bottles), wine.purchase, wine.sale});
    m_insert.exec();
    m_insert.reset();
}

QDate firstJournalDay() { return QDate(2016, 1, 1); }

QDate lastJournalDay() { return QDate(2026, 3, 10); }

// Draws each movement independently, days included, so the rows do not follow the calendar: a
// later ID may have an earlier date.
void generateJournal(const QString& databasePath, int rows, unsigned seed)
{
    db::Database database;
    database.setFileName(databasePath);
    database.open();

    std::vector<JournalWine> wines = journalWines(database);
    // Stand-by wines for a file without cards; they also keep the index range below from becoming
    // 0 to -1. Wine 100 is "C100" with a purchase price of 5 + 20 = 25 and a sale price of 11 + 10
    // = 21.
    if (wines.empty())
        for (int c = 1; c <= 5000; ++c)
            wines.push_back({QStringLiteral("C%1").arg(c), QStringLiteral("Vino numero %1").arg(c),
                             QStringLiteral("2019"), 5.0 + c % 40, 11.0 + c % 90});

    std::mt19937 random(seed);
    const QDate first = firstJournalDay();
    // Bounds are inclusive: adding the full daysTo() reaches the last day itself, and 86399
    // seconds is 23:59:59.
    std::uniform_int_distribution<int> day(0, int(first.daysTo(lastJournalDay()))), percent(0, 99), seconds(0, 86399),
        wine(0, int(wines.size()) - 1), quantity(1, 24);
    db::Transaction transaction(database);
    JournalWriter journal(database);
    for (int i = 0; i < rows; ++i) {
        // Values 0 to 39 are loads, so about 40 % of the rows add bottles and 60 % take them out.
        const bool load = percent(random) < 40;
        // One draw decides the form of the date: 0 leaves it null (1 %), 1 to 94 give a plain day,
        // 95 to 99 add a time (5 %). With p = 97 and 3661 seconds the text ends in " 01:01:01".
        const int p = percent(random);
        QVariant date;
        if (p >= 1) {
            QString text = first.addDays(day(random)).toString(Qt::ISODate);
            if (p >= 95)
                text += QTime(0, 0).addSecs(seconds(random)).toString(QStringLiteral(" HH:mm:ss"));
            date = text;
        }
        const JournalWine& w = wines[size_t(wine(random))];
        journal.write(load, date, w, quantity(random));
    }
    transaction.commit();
    database.close();
}
