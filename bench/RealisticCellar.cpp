// The realistic cellar: cards and journal with the variety of a cellar kept
// for years, as measured on one: about half the descriptions distinct,
// thousands of producers, hundreds of suppliers, tasting notes of some sixty
// characters, a third of the cards with a note, half the descriptions beyond
// ASCII (typographic apostrophes and dashes, the euro sign, Greek, Cyrillic
// and Japanese names of foreign wines), and a journal written day after day.
#include "CellarGenerator.h"

#include "db/Database.h"
#include "db/Statement.h"

#include <QSet>
#include <QStringList>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// The order matters: cards pick from this list with `skewed`, which favours the front. With 54
// entries the first comes up on about 14% of the cards and the last on fewer than 1%, so moving an
// entry changes how frequent it is. Typographic and straight apostrophes stand side by side;
// making them uniform would take away some of the variety in the text.
const QStringList kDenominations = {"Barolo",
                                    "Barbaresco",
                                    "Barbera d’Alba",
                                    "Barbera d'Asti",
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
                                    "Trento DOC",
                                    "Lagrein",
                                    "Gewürztraminer",
                                    "Müller-Thurgau",
                                    "Friulano",
                                    "Ribolla Gialla",
                                    "Verdicchio dei Castelli di Jesi",
                                    "Montepulciano d’Abruzzo",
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
                                    "Nero d’Avola",
                                    "Cannonau di Sardegna",
                                    "Vermentino di Gallura",
                                    "Passito di Pantelleria",
                                    "Côtes du Rhône",
                                    "Châteauneuf-du-Pape",
                                    "Crémant d’Alsace",
                                    "Rioja Crianza",
                                    "Ribera del Duero",
                                    "Grüner Veltliner",
                                    "Blaufränkisch",
                                    "Ξινόμαυρο Νάουσα",
                                    "Ασύρτικο Σαντορίνη",
                                    "Саперави",
                                    "Ркацители",
                                    "甲州 Koshu",
                                    "Tokaji Aszú"};
// Joined directly with an entry of kEndings to make an invented name, such as "Bric" + "letto" =
// "Bricletto". The 24 beginnings and 12 endings allow 288 pairs.
const QStringList kSyllables = {"Bric", "Ca",  "Pra", "Vi",  "Ron", "Sor", "Mon", "Cer", "Bus", "Ro",  "Gal", "Lin",
                                "Ter",  "Ser", "Fon", "Col", "Mar", "Pas", "Ver", "Ciò", "Rè",  "Gio", "Le",  "Sa"};
const QStringList kEndings = {"ca", "letto", "rina", "sia", "vera", "nere", "tina", "ghe", "sca", "lò", "ra", "de"};
// Appended to the description as they stand, so each one that is not empty brings its own leading
// space. Repeating the empty entry sets the odds: 4 of 12, so a third of the cards get no suffix.
const QStringList kSuffixes = {"",         "",           "",           "",
                               " Riserva", " Superiore", " — Riserva", " “Vecchie Vigne”",
                               " ‘Cru’",   " Selezione", " Magnum",    " Gran Selezione"};
const QStringList kSurnames = {
    "Rossi",       "Bianchi",    "Conterno",    "Gaja",         "Mascarello",  "Rinaldi",    "Vietti",
    "Voerzio",     "Sandrone",   "Scavino",     "Altare",       "Clerico",     "Grasso",     "Oddero",
    "Ratti",       "Cappellano", "Brovia",      "Cavallotto",   "Giacosa",     "Roagna",     "Antinori",
    "Frescobaldi", "Mazzei",     "Ricasoli",    "Biondi-Santi", "Soldera",     "Poggio",     "Fontodi",
    "Felsina",     "Allegrini",  "Quintarelli", "Dal Forno",    "Tedeschi",    "Masi",       "Pieropan",
    "Inama",       "Anselmi",    "Zenato",      "Felluga",      "Gravner",     "Radikon",    "Schiopetto",
    "Jermann",     "Bucci",      "Valentini",   "Pepe",         "Emidio",      "Caprai",     "Mastroberardino",
    "Feudi",       "Benanti",    "Planeta",     "Tasca",        "Cos",         "Occhipinti", "Cornelissen",
    "Graci",       "Argiolas",   "Sella",       "Capichera",    "Donnafugata", "Nicolò",     "Città",
    "Müller",      "Lévêque",    "Ñúñez",       "Dvořák"};
const QStringList kHouses = {"Cantina",  "Tenuta",  "Azienda Agricola", "Podere", "Castello",
                             "Fattoria", "Cascina", "Domaine",          "Bodega", "Weingut"};
const QStringList kTowns = {"Alba",    "Asti",    "Verona",  "Siena",  "Firenze", "Treviso", "Udine",
                            "Trento",  "Bolzano", "Napoli",  "Bari",   "Catania", "Palermo", "Cagliari",
                            "Milano",  "Torino",  "Genova",  "Ancona", "Perugia", "Pescara", "Lecce",
                            "Sassari", "Cuneo",   "Brescia", "Forlì"};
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
                             "Cabernet Sauvignon, Merlot",
                             "Grenache, Syrah",
                             "Tempranillo",
                             "Xinomavro",
                             "Assyrtiko",
                             "Saperavi",
                             "Koshu",
                             "Furmint",
                             "Grüner Veltliner"};
const QStringList kRegions = {"Piemonte",
                              "Toscana",
                              "Veneto",
                              "Lombardia",
                              "Trentino-Alto Adige",
                              "Friuli-Venezia Giulia",
                              "Marche",
                              "Abruzzo",
                              "Umbria",
                              "Campania",
                              "Basilicata",
                              "Puglia",
                              "Sicilia",
                              "Sardegna",
                              "Rhône",
                              "Alsace",
                              "La Rioja",
                              "Castilla y León",
                              "Niederösterreich",
                              "Μακεδονία",
                              "Κυκλάδες",
                              "Кахетия",
                              "山梨",
                              "Tokaj"};
const QStringList kGroups = {"Rossi", "Bianchi", "Bollicine", "Rosati", "Dolci e passiti", "Esteri", "Magnum"};
const QStringList kTypes = {"Rosso fermo", "Bianco fermo", "Spumante", "Rosato", "Passito", "Orange", "Frizzante"};
// Repetition is the weighting here: "0,75 l" fills four of the eight places and so falls to half
// the cards. Removing the duplicates would make all sizes equally frequent.
const QStringList kSizes = {"0,375 l", "0,5 l", "0,75 l", "0,75 l", "0,75 l", "0,75 l", "1,5 l", "3 l"};
// Phrases to be strung together with commas. They are in lower case because only the one that
// opens a note is capitalised. The longest has 30 characters, which matters for the length of the
// finished note.
const QStringList kTasting = {"frutto rosso maturo",
                              "ciliegia sotto spirito",
                              "viola e rosa appassita",
                              "tabacco dolce",
                              "cuoio e sottobosco",
                              "tannino fine e vellutato",
                              "tannino ancora giovane",
                              "acidità viva",
                              "finale lungo e sapido",
                              "spezie dolci, pepe nero",
                              "agrumi canditi",
                              "fiori bianchi",
                              "mandorla amara",
                              "crosta di pane",
                              "perlage fine e continuo",
                              "mineralità marcata",
                              "note di idrocarburo",
                              "miele d’acacia",
                              "albicocca secca",
                              "liquirizia",
                              "grafite",
                              "erbe aromatiche",
                              "legno ben integrato",
                              "persistenza media",
                              "bocca piena, calda",
                              "da abbinare a carni rosse",
                              "ottimo con formaggi stagionati",
                              "servire a 16–18 °C",
                              "aprire un’ora prima",
                              "pronto da bere",
                              "da dimenticare in cantina"};
const QStringList kRemarks = {"Acquistato in fiera, prezzo di listino",
                              "Cassa da 6 in legno, cantina B",
                              "Ultime bottiglie dell’annata",
                              "Prezzo promozionale fino a fine mese: 5 € di sconto",
                              "Ordine minimo 12 bottiglie",
                              "Chiedere al fornitore la nuova annata",
                              "Etichetta rovinata, vendere al tavolo",
                              "Allocazione annuale — 24 bottiglie",
                              "Consigliato dal sommelier",
                              "Vedi scheda tecnica del produttore"};

// Works on its own copy, so the phrase lists stay unchanged. The check is needed because an empty
// string has no first character to replace.
QString capitalised(QString s)
{
    if (!s.isEmpty())
        s[0] = s[0].toUpper();
    return s;
}

}

// Builds the pools of vineyard, producer and supplier names first and then draws every card from
// them, so names recur across cards as they do in a real cellar. The pools grow with `count` but
// have a lower limit, which keeps a small cellar varied too. The Schede table must already exist
// in the database, since rows are only inserted here.
void generateRealisticCards(const QString& databasePath, int count, unsigned seed)
{
    // All draws come from this one generator, so the seed fixes the whole cellar for a given
    // build. Adding, removing or reordering a single draw changes everything drawn after it, and
    // with it the data that earlier figures were measured on.
    std::mt19937 random(seed);
    // Both ends are included, so between(0, 3) == 0 is true one time in four. `pick` therefore
    // subtracts 1 from the size, and the list it is given must not be empty.
    auto between = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto pick = [&](const QStringList& from) { return from.at(between(0, int(from.size()) - 1)); };
    // Skewed picks: a few producers and denominations are far more frequent.
    auto skewed = [&](int size) {
        // Squaring a fraction between 0 and 0.9999 pulls it towards 0. Half of the draws lie below
        // 0.5, whose square is 0.25, so half of the picks come from the first quarter of the list:
        // with 1000 entries, a draw of 0.5 gives index 250. The fraction stays below 1, so the
        // index stays below `size`.
        return std::min(size - 1, int(std::floor(size * std::pow(between(0, 9999) / 10000.0, 2.0))));
    };

    // Vineyard names: as many as make about half the descriptions distinct.
    const int vineyards = std::max(8, count / 400);
    // 20000 cards get 50 vineyards, and fewer than 3600 get the minimum of 8. With 54
    // denominations and 9 different suffixes, 50 vineyards allow 24300 descriptions before the cut
    // to 50 characters; uneven picks and chance repeats then bring the distinct ones well below
    // the number of cards.
    QStringList vineyardNames;
    QSet<QString> seen;
    // Goes on until enough different names are found, so it ends only if the parts can make that
    // many. The 288 plain pairs would run out in a very large cellar; the optional prefix and
    // second word below extend the supply far beyond them.
    while (vineyardNames.size() < vineyards) {
        QString name = pick(kSyllables) + pick(kEndings);
        // A third of the names get a prefix, shared evenly between the two words, so each of them
        // stands before about one name in six.
        if (between(0, 2) == 0)
            name = (between(0, 1) ? QStringLiteral("Vigna ") : QStringLiteral("Bricco ")) + name;
        // Independently of the prefix, one name in four gets a second invented word.
        if (between(0, 3) == 0)
            name += QLatin1Char(' ') + pick(kSyllables) + pick(kEndings);
        if (!seen.contains(name)) {
            seen.insert(name);
            vineyardNames << name;
        }
    }
    // Three producers for every hundred cards: 20000 cards give 600, while 500 would give 15 and
    // are raised to 25.
    const int producerCount = std::max(25, count * 3 / 100);
    QStringList producers;
    // The set is reused for each pool. Names have to be distinct within their own pool only, so it
    // must be emptied before the next one.
    seen.clear();
    while (producers.size() < producerCount) {
        QString name = pick(kHouses) + QLatin1Char(' ') + pick(kSurnames);
        if (between(0, 1))
            name += QLatin1Char(' ') + pick(kSurnames);
        if (between(0, 2) == 0)
            name += QStringLiteral(" di ") + pick(kTowns);
        // The test looks at the whole name, while the pool keeps at most its first 50 characters.
        // House, two surnames and a town together can be longer than that.
        if (!seen.contains(name)) {
            seen.insert(name);
            producers << name.left(50);
        }
    }
    // One supplier for every 400 cards, 50 for 20000, and 9 for any cellar of fewer than 4000.
    const int supplierCount = std::max(9, count / 400);
    QStringList suppliers;
    seen.clear();
    while (suppliers.size() < supplierCount) {
        const QString name = QStringLiteral("%1 %2 %3")
                                 .arg(pick({"Enoteca", "Distribuzione", "Vini", "Selezioni", "Import"}),
                                      pick(kSurnames), pick(kTowns));
        if (!seen.contains(name)) {
            seen.insert(name);
            suppliers << name;
        }
    }

    db::Database database;
    database.setFileName(databasePath);
    database.open();
    // Holds all the inserts in a single transaction. Without it SQLite would commit each card
    // separately, which takes far longer for thousands of rows.
    db::Transaction transaction(database);
    // Prepared once and run for every card. The 24 placeholders are filled by position, so a new
    // column needs its place in the column list, one more question mark and a value at the same
    // position in `values`.
    db::Statement insert(database.handle(),
                         "INSERT INTO Schede (Codice, Descrizione, Composizione, Anno, Gradi, Produttore, Fornitore, "
                         "Zona, Regione, Gruppo, Tipologia, Capacita, Collocazione, Quantita, Prezzo_Acq, Ricarico, "
                         "Prezzo_Ven, Scorta, Degustazione, Ultimo_carico, Scadenza, Note, Incarta, Punti1) "
                         "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < count; ++i) {
        // Kept apart from the description because the code and the zone are also derived from it:
        // "Barbera d’Alba" on card 7 gives the code "BAR-0000007" and the zone "Barbera". Other
        // denominations share the prefix BAR, so it is the running number that makes a code
        // unique.
        const QString denomination = kDenominations.at(skewed(int(kDenominations.size())));
        const QString description =
            (denomination + QLatin1Char(' ') + vineyardNames.at(between(0, vineyards - 1)) + pick(kSuffixes)).left(50);
        const int year = between(1990, 2024);
        // Drawn in whole cents and then divided, so a price from 4.50 to 450.00 has no more than
        // two decimals. The markup below is drawn in tenths in the same way, from 1.5 to 3.0.
        const double price = between(450, 45000) / 100.0;
        const double markup = between(15, 30) / 10.0;
        QString tasting;
        // Adds phrases until the note has at least 53 characters. The last one joins a text of at
        // most 52, so with a comma, a space and the longest phrase of 30 the note ends at 84 or
        // less. The later cut to 100 therefore removes nothing until a phrase is longer than 46
        // characters. The same phrase may occur twice in a note.
        while (tasting.size() < 53) {
            const QString next = pick(kTasting);
            tasting = tasting.isEmpty() ? capitalised(next) : tasting + QStringLiteral(", ") + next;
        }
        // The elements of a braced list are evaluated from left to right, so their order also
        // fixes the order of the draws. A sale price is purchase price times markup, rounded to
        // cents (10.03 × 1.7 = 17.05), and is NULL on a quarter of the cards. The day of the last
        // load stops at 28, which every month has. A fifth of the cards have no expiry; the others
        // get 31 December, 3 to 25 years after the vintage. Of the 35% with a note, a third hold a
        // file path instead of a remark.
        const QVariantList values = {
            QStringLiteral("%1-%2").arg(denomination.left(3).toUpper()).arg(i, 7, 10, QLatin1Char('0')),
            description,
            pick(kGrapes),
            QString::number(year),
            QStringLiteral("%1,%2").arg(between(11, 16)).arg(between(0, 1) * 5),
            producers.at(skewed(producerCount)),
            suppliers.at(skewed(supplierCount)),
            denomination.section(QLatin1Char(' '), 0, 0),
            pick(kRegions),
            pick(kGroups),
            pick(kTypes),
            pick(kSizes),
            QStringLiteral("%1%2").arg(QChar(u'A' + between(0, 11))).arg(between(1, 99), 2, 10, QLatin1Char('0')),
            double(between(0, 60)),
            price,
            markup,
            between(0, 3) == 0 ? QVariant() : QVariant(std::round(price * markup * 100) / 100),
            double(between(0, 12)),
            tasting.left(100),
            QStringLiteral("20%1-%2-%3")
                .arg(between(16, 26))
                .arg(between(1, 12), 2, 10, QLatin1Char('0'))
                .arg(between(1, 28), 2, 10, QLatin1Char('0')),
            between(0, 4) == 0 ? QVariant() : QVariant(QStringLiteral("%1-12-31").arg(year + between(3, 25))),
            between(0, 99) < 35
                ? QVariant(between(0, 2) ? pick(kRemarks) : QStringLiteral("archivi/schede/%1.pdf").arg(i))
                : QVariant(),
            between(0, 2) == 0,
            between(0, 1) ? QVariant(double(between(80, 100))) : QVariant(),
        };
        insert.bindAll(values);
        insert.exec();
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // next card depends on this call.
        insert.reset();
    }
    // Has to come before the close, as the rows become permanent only with the commit.
    transaction.commit();
    database.close();
}

// Fills the journal with `rows` movements of wines read from the same database, so the cards have
// to be generated first if the journal is to refer to them. It has its own generator and seed, so
// the journal can vary while the cards stay the same.
void generateChronologicalJournal(const QString& databasePath, int rows, unsigned seed)
{
    db::Database database;
    database.setFileName(databasePath);
    database.open();
    std::vector<JournalWine> wines = journalWines(database);
    if (wines.empty())
        wines.push_back({QStringLiteral("C1"), QStringLiteral("Vino"), QStringLiteral("2019"), 5, 11});
    std::mt19937 random(seed);
    const QDate first = firstJournalDay();
    // Every range includes both ends: `day` can fall on the first and on the last journal day, and
    // `seconds` reaches 86399, which is 23:59:59. The subtraction for `wine` keeps its largest
    // value a valid index.
    std::uniform_int_distribution<int> day(0, int(first.daysTo(lastJournalDay()))), percent(0, 99), seconds(0, 86399),
        wine(0, int(wines.size()) - 1), quantity(1, 24);
    // Written day after day, as the movement window writes them.
    std::vector<int> days(static_cast<size_t>(rows));
    for (int& d : days)
        d = day(random);
    // All days are drawn before any row is written, because only the complete set can be sorted.
    // Row i then takes the i-th day, so the order of insertion follows the calendar, with several
    // rows on some days and possibly none on others.
    std::sort(days.begin(), days.end());
    db::Transaction transaction(database);
    JournalWriter journal(database);
    for (int i = 0; i < rows; ++i) {
        // Values 0 to 39 of the hundred count as loads, so about 40% of the rows are loads and the
        // rest unloads.
        const bool load = percent(random) < 40;
        const JournalWine& w = wines[size_t(wine(random))];
        QString date = first.addDays(days[size_t(i)]).toString(Qt::ISODate);
        // About one row in twenty carries a time after the date: 50820 seconds after midnight turn
        // "2020-05-03" into "2020-05-03 14:07:00". Code that compares these dates as text has to
        // cope with both lengths. Only the days are sorted, so times within one day come in no
        // particular order.
        if (percent(random) >= 95)
            date += QTime(0, 0).addSecs(seconds(random)).toString(QStringLiteral(" HH:mm:ss"));
        journal.write(load, date, w, quantity(random));
    }
    transaction.commit();
    database.close();
}
