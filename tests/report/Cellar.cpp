/*
 * Builds the fixed cellar the report tests read: forty wine cards, a journal for December 2026 and
 * a one-row heading, each handed over as an in-memory data set that the caller owns. One constant
 * wine table feeds both the cards and the journal: a card's ID comes from the wine's place in the
 * table, and the journal picks wines by index, so the two agree on codes, descriptions, years and
 * prices. Remaining days are counted from one fixed moment, so they do not change with the day of
 * the run. Each call builds its set afresh and no mutable state is shared, so the functions can be
 * called in any order.
 */
#include "Cellar.h"
#include <map>

#include <QCollator>
#include <QDate>
#include <algorithm>
#include <cmath>

namespace cellar {

namespace {

// One row of the table below, filled by position: the first thirteen members are all strings, so
// two swapped values would still compile and land in the wrong report column. An empty string
// means the value is missing and becomes an empty QVariant. A row's place matters too: it gives
// the card its ID and last load date, and the journal refers to wines by index, so a new wine
// belongs at the end.
struct Wine {
    const char* codice;
    const char* descrizione;
    const char* composizione;
    const char* anno;
    const char* gradi;
    const char* produttore;
    const char* fornitore;
    const char* zona;
    const char* regione;
    const char* gruppo;
    const char* tipologia;
    const char* capacita;
    const char* collocazione;
    double quantita, prezzoAcq, prezzoVen, prezzoBic;
    bool incarta;
    const char* scadenza; // ISO date or ""
    double scorta;
    const char* degustazione;
    double punti1, punti2, punti3;
};

// clang-format off
const Wine wines[] = {
    {"FRA-001", "Franciacorta Brut", "Chardonnay, Pinot nero", "", "12.5", "Ca' del Bosco", "Distribuzione Vini Nord", "Franciacorta", "Lombardia", "Nord", "Bollicine", "0,75 l", "A1", 18, 19.50, 38, 7.5, true, "2027-06-30", 12, "Perlage fine, crosta di pane, agrumi.", 88, 90, 89},
    {"TRE-002", "Trento DOC Brut Riserva", "Chardonnay", "2018", "12.5", "Ferrari", "Distribuzione Vini Nord", "Trento", "Trentino-Alto Adige", "Nord", "Bollicine", "0,75 l", "A1", 9, 24.00, 48, 9, true, "2027-12-31", 6, "Burroso, nocciola, lunga persistenza.", 91, 92, 90},
    {"PRO-003", "Prosecco Superiore Valdobbiadene", "Glera", "2025", "11", "Bisol", "Enoteca Veneta", "Valdobbiadene", "Veneto", "Nord", "Bollicine", "0,75 l", "A2", 36, 7.80, 18, 4.5, true, "2027-03-31", 24, "Mela verde e glicine, fresco.", 84, 85, 83},
    {"CHA-004", "Champagne Brut Réserve", "Chardonnay, Pinot noir, Meunier", "", "12", "Charles Heidsieck", "Vins de France Import", "Reims", "Champagne", "Estero", "Bollicine", "0,75 l", "A3", 6, 38.00, 75, 0, true, "", 6, "Brioche, frutta secca, cremoso.", 93, 94, 93},
    {"SOA-005", "Soave Classico", "Garganega", "2024", "12.5", "Pieropan", "Enoteca Veneta", "Soave", "Veneto", "Nord", "Bianchi", "0,75 l", "B1", 24, 8.90, 20, 5, true, "2026-12-31", 12, "Fiori bianchi, mandorla.", 86, 86, 85},
    {"VER-006", "Verdicchio dei Castelli di Jesi Classico Superiore", "Verdicchio", "2023", "13.5", "Bucci", "Adriatica Vini", "Castelli di Jesi", "Marche", "Centro", "Bianchi", "0,75 l", "B1", 12, 12.40, 28, 6, true, "2028-06-30", 6, "Sapido, erbe aromatiche, finale ammandorlato.", 90, 91, 90},
    {"GEW-007", "Gewürztraminer", "Gewürztraminer", "2024", "14", "Tramin", "Distribuzione Vini Nord", "Termeno", "Trentino-Alto Adige", "Nord", "Bianchi", "0,75 l", "B2", 4, 11.20, 26, 6, true, "2026-11-15", 12, "Rosa, litchi, speziato.", 88, 87, 88},
    {"FIA-008", "Fiano di Avellino", "Fiano", "2023", "13", "Feudi di San Gregorio", "Sud Vini", "Avellino", "Campania", "Sud e Isole", "Bianchi", "0,75 l", "B2", 15, 10.50, 24, 5.5, true, "2027-09-30", 6, "Nocciola tostata, miele, minerale.", 87, 88, 87},
    {"VER-009", "Vermentino di Gallura Superiore", "Vermentino", "2024", "13.5", "Capichera", "Sardegna Wine", "Gallura", "Sardegna", "Sud e Isole", "Bianchi", "0,75 l", "B3", 2, 16.00, 36, 8, true, "2027-01-05", 6, "Macchia mediterranea, salino.", 89, 90, 89},
    {"GRI-010", "Friulano", "Friulano", "2024", "13", "Livio Felluga", "Distribuzione Vini Nord", "Colli Orientali", "Friuli-Venezia Giulia", "Nord", "Bianchi", "0,75 l", "B3", 10, 12.80, 29, 6.5, false, "", 6, "", 0, 0, 0},
    {"CHB-011", "Chablis Premier Cru Montmains", "Chardonnay", "2022", "12.5", "Domaine William Fèvre", "Vins de France Import", "Chablis", "Bourgogne", "Estero", "Bianchi", "0,75 l", "B4", 6, 29.00, 62, 0, true, "2029-12-31", 3, "Gessoso, limone, ostrica.", 92, 92, 91},
    {"ROS-012", "Cerasuolo d'Abruzzo", "Montepulciano", "2025", "13", "Valentini", "Adriatica Vini", "", "Abruzzo", "Centro", "Rosati", "0,75 l", "C1", 3, 32.00, 68, 0, true, "2027-04-30", 2, "Ciliegia, melagrana, teso.", 93, 93, 92},
    {"ROS-013", "Salento Rosato", "Negroamaro", "2025", "12.5", "Leone de Castris", "Sud Vini", "Salento", "Puglia", "Sud e Isole", "Rosati", "0,75 l", "C1", 20, 6.90, 16, 4, true, "2026-10-31", 12, "Fragolina, fresco e sapido.", 84, 84, 83},
    {"BAR-014", "Barolo Cannubi", "Nebbiolo", "2019", "14.5", "Marchesi di Barolo", "Piemonte Selezioni", "Barolo", "Piemonte", "Nord", "Rossi", "0,75 l", "D1", 8, 42.00, 95, 0, true, "2035-12-31", 6, "Rosa appassita, catrame, tannino fitto.", 94, 93, 94},
    {"BAR-015", "Barbaresco", "Nebbiolo", "2020", "14", "Produttori del Barbaresco", "Piemonte Selezioni", "Barbaresco", "Piemonte", "Nord", "Rossi", "0,75 l", "D1", 11, 28.50, 62, 0, true, "2032-12-31", 6, "Viola, lampone, elegante.", 92, 92, 91},
    {"BAR-016", "Barbera d'Alba Superiore", "Barbera", "2022", "14", "Vietti", "Piemonte Selezioni", "Alba", "Piemonte", "Nord", "Rossi", "0,75 l", "D2", 5, 14.20, 32, 7, true, "2027-01-15", 12, "Amarena, acidità vivace.", 88, 88, 87},
    {"DOL-017", "Dolcetto di Dogliani", "Dolcetto", "2023", "13", "San Fereolo", "Piemonte Selezioni", "Dogliani", "Piemonte", "Nord", "Rossi", "0,75 l", "D2", 14, 9.80, 22, 5, false, "2026-12-01", 6, "Mora, mandorla amara.", 85, 85, 84},
    {"AMA-018", "Amarone della Valpolicella Classico", "Corvina, Corvinone, Rondinella", "2017", "16", "Bertani", "Enoteca Veneta", "Valpolicella", "Veneto", "Nord", "Rossi", "0,75 l", "D3", 7, 48.00, 110, 0, true, "2037-12-31", 6, "Frutta sotto spirito, cacao, avvolgente.", 95, 94, 95},
    {"VAL-019", "Valpolicella Ripasso Superiore", "Corvina, Rondinella", "2021", "14", "Zenato", "Enoteca Veneta", "Valpolicella", "Veneto", "Nord", "Rossi", "0,75 l", "D3", 30, 13.50, 30, 6.5, true, "2028-12-31", 18, "Ciliegia matura, spezie dolci.", 87, 87, 86},
    {"LAG-020", "Lagrein Riserva", "Lagrein", "2021", "13.5", "Cantina Bolzano", "Distribuzione Vini Nord", "Alto Adige", "Trentino-Alto Adige", "Nord", "Rossi", "0,75 l", "D4", 0, 15.60, 34, 7, true, "2029-06-30", 6, "", 0, 0, 0},
    {"CHI-021", "Chianti Classico Riserva", "Sangiovese", "2020", "14", "Castello di Ama", "Toscana Fine Wines", "Chianti Classico", "Toscana", "Centro", "Rossi", "0,75 l", "E1", 16, 19.80, 44, 8, true, "2030-12-31", 12, "Viola, ciliegia, tannino fine.", 91, 91, 90},
    {"BRU-022", "Brunello di Montalcino", "Sangiovese", "2019", "14.5", "Biondi-Santi", "Toscana Fine Wines", "Montalcino", "Toscana", "Centro", "Rossi", "0,75 l", "E1", 6, 79.00, 165, 0, true, "2040-12-31", 3, "Austero, sottobosco, lunghissimo.", 96, 97, 96},
    {"BOL-023", "Bolgheri Rosso", "Cabernet Sauvignon, Merlot, Cabernet franc", "2023", "14", "Tenuta San Guido", "Toscana Fine Wines", "Bolgheri", "Toscana", "Centro", "Rossi", "0,75 l", "E2", 12, 24.50, 52, 9, true, "2029-12-31", 6, "Ribes nero, grafite, balsamico.", 89, 90, 89},
    {"MON-024", "Rosso di Montepulciano", "Prugnolo gentile", "2023", "13.5", "Poliziano", "Toscana Fine Wines", "Montepulciano", "Toscana", "Centro", "Rossi", "0,75 l", "E2", 22, 8.20, 19, 4.5, true, "2026-12-24", 12, "Fruttato, beverino.", 84, 84, 84},
    {"MTP-025", "Montepulciano d'Abruzzo", "Montepulciano", "2021", "13.5", "Emidio Pepe", "Adriatica Vini", "", "Abruzzo", "Centro", "Rossi", "0,75 l", "E3", 4, 36.00, 78, 0, true, "2034-12-31", 6, "Selvatico, prugna, terroso.", 92, 91, 92},
    {"SAG-026", "Montefalco Sagrantino", "Sagrantino", "2019", "15", "Arnaldo Caprai", "Adriatica Vini", "Montefalco", "Umbria", "Centro", "Rossi", "0,75 l", "E3", 9, 27.00, 58, 0, false, "2033-12-31", 6, "Mora, cuoio, tannino imponente.", 90, 89, 90},
    {"TAU-027", "Taurasi Radici", "Aglianico", "2018", "14", "Mastroberardino", "Sud Vini", "Taurasi", "Campania", "Sud e Isole", "Rossi", "0,75 l", "F1", 10, 26.00, 56, 0, true, "2032-12-31", 6, "Catrame, amarena, austero.", 91, 90, 91},
    {"PRI-028", "Primitivo di Manduria", "Primitivo", "2022", "15", "Gianfranco Fino", "Sud Vini", "Manduria", "Puglia", "Sud e Isole", "Rossi", "0,75 l", "F1", 13, 18.00, 40, 7.5, true, "2028-12-31", 12, "Confettura di prugne, cioccolato.", 88, 87, 88},
    {"NER-029", "Etna Rosso", "Nerello Mascalese", "2022", "13.5", "Benanti", "Sicilia Vini", "Etna", "Sicilia", "Sud e Isole", "Rossi", "0,75 l", "F2", 18, 14.00, 32, 7, true, "2029-12-31", 12, "Fragolina, pepe, cenere vulcanica.", 89, 90, 89},
    {"NDA-030", "Nero d'Avola Sicilia", "Nero d'Avola", "2024", "13.5", "Planeta", "Sicilia Vini", "Noto", "Sicilia", "Sud e Isole", "Rossi", "0,75 l", "F2", 40, 7.20, 17, 4, true, "2027-02-28", 24, "Gelso, carruba, morbido.", 84, 85, 84},
    {"CAN-031", "Cannonau di Sardegna Riserva", "Cannonau", "2020", "14.5", "Sella & Mosca", "Sardegna Wine", "", "Sardegna", "Sud e Isole", "Rossi", "0,75 l", "F3", 1, 12.00, 27, 6, true, "2026-12-10", 6, "Macchia, frutti rossi maturi.", 86, 86, 86},
    {"BOR-032", "Château Dubois Grand Vin", "Merlot, Cabernet franc", "2018", "13.5", "Château Dubois", "Vins de France Import", "Saint-Émilion", "Bordeaux", "Estero", "Rossi", "0,75 l", "G1", 6, 44.00, 96, 0, true, "2034-12-31", 3, "Più evoluto del previsto: cedro, tabacco.", 91, 92, 91},
    {"BOU-033", "Bourgogne Pinot Noir", "Pinot noir", "2022", "13", "Domaine Faiveley", "Vins de France Import", "Côte de Nuits", "Bourgogne", "Estero", "Rossi", "0,75 l", "G1", 6, 22.00, 49, 9, true, "2028-06-30", 6, "Lampone, sottobosco.", 88, 88, 88},
    {"RIO-034", "Rioja Reserva", "Tempranillo", "2019", "14", "La Rioja Alta", "Iberia Import", "Rioja Alta", "La Rioja", "Estero", "Rossi", "0,75 l", "G2", 0, 17.50, 39, 7, false, "2031-12-31", 6, "Vaniglia, ciliegia, cuoio.", 89, 88, 89},
    {"MAG-035", "Chianti Classico Gran Selezione Magnum", "Sangiovese", "2019", "14.5", "Fèlsina", "Toscana Fine Wines", "Chianti Classico", "Toscana", "Centro", "Rossi", "1,5 l", "H1", 2, 64.00, 140, 0, true, "2036-12-31", 1, "", 0, 0, 0},
    {"MOS-036", "Moscato d'Asti", "Moscato bianco", "2025", "5.5", "Saracco", "Piemonte Selezioni", "Asti", "Piemonte", "Nord", "Dolci e passiti", "0,75 l", "I1", 12, 8.50, 20, 5, true, "2026-09-30", 6, "Salvia, pesca, delicatamente dolce.", 87, 87, 87},
    {"PAS-037", "Passito di Pantelleria Ben Ryé", "Zibibbo", "2022", "14.5", "Donnafugata", "Sicilia Vini", "Pantelleria", "Sicilia", "Sud e Isole", "Dolci e passiti", "0,375 l", "I1", 8, 21.00, 46, 9, true, "2035-12-31", 6, "Albicocca secca, miele, fico.", 93, 93, 93},
    {"REC-038", "Recioto della Valpolicella", "Corvina, Rondinella", "2019", "13", "Quintarelli", "Enoteca Veneta", "Valpolicella", "Veneto", "Nord", "Dolci e passiti", "0,5 l", "I2", 3, 55.00, 120, 0, true, "2038-12-31", 2, "Ciliegia sotto spirito, cioccolato.", 95, 95, 94},
    {"SAU-039", "Sauternes", "Sémillon, Sauvignon blanc", "2017", "13.5", "Château Suduiraut", "Vins de France Import", "Sauternes", "Bordeaux", "Estero", "Dolci e passiti", "0,375 l", "I2", 4, 27.00, 58, 10, true, "2040-12-31", 3, "Zafferano, albicocca, botrytis.", 94, 93, 94},
    {"VDT-040", "Vin Santo del Chianti Classico", "Trebbiano, Malvasia", "2014", "16", "Rossi & Figli S.p.A.", "Toscana Fine Wines", "Chianti Classico", "Toscana", "Centro", "Dolci e passiti", "0,5 l", "I3", -2, 11.333, 35, 6, false, "2024-12-31", 3, "Noce, caramello, ossidativo.", 88, 87, 88},
};
// clang-format on

QVariant text(const char* s) { return *s ? QVariant(QString::fromUtf8(s)) : QVariant(); }

}

// The moment the cellar is seen from, in local time. Changing it changes Pronto on the cards that
// have a due date. The journal's last moves fall on this same day, so moving it back would leave
// them in the future.
QDateTime now() { return QDateTime(QDate(2026, 12, 20), QTime(10, 0)); }

// Taken from the table itself, so an added wine is counted without a change here. It equals the
// number of rows schede() returns, wines with zero or negative stock included.
int wineCount() { return int(std::size(wines)); }

// The order here is the order in which schede() lists a row's values. The two are matched by
// position only, so a field added, removed or moved here needs the same change there.
QStringList schedeFields()
{
    return {"ID",         "Codice",       "Descrizione",   "Composizione", "Anno",     "Gradi",
            "Produttore", "Fornitore",    "Zona",          "Regione",      "Gruppo",   "Tipologia",
            "Capacita",   "Collocazione", "Quantita",      "Prezzo_Acq",   "Ricarico", "Prezzo_Ven",
            "Prezzo_Bic", "Incarta",      "Ultimo_carico", "Scadenza",     "Scorta",   "Degustazione",
            "Punti1",     "Punti2",       "Punti3",        "Note",         "Pronto",   "Valore"};
}

// Makes the cards in table order, sorts them by the given keys, the first key weighing most, and
// only then copies them into the data set. Keys must be spelled exactly as in schedeFields(), case
// included. Without keys the cards stay in table order.
std::unique_ptr<report::MemoryDataSet> schede(const QStringList& sortKeys)
{
    // One list serves both the data set and the lookup of the sort columns, so a key's index is
    // also the index of its value in a row.
    const QStringList fields = schedeFields();
    QList<QVariantList> rows;
    int id = 0;
    for (const Wine& w : wines) {
        // An empty string gives an invalid date, which leads to the 9999 below and to an empty
        // Scadenza. Because the clock stands at ten in the morning, a future date counts one day
        // less than the calendar: 2027-01-05 is 15.58 days away and gives 15. A past one does not:
        // 2026-12-10 is -10.42 days away and gives -10. Today and tomorrow both give zero.
        QDate due = QDate::fromString(QString::fromLatin1(w.scadenza), Qt::ISODate);
        // Whole days from now to the due date, truncated toward zero; 9999 without one.
        double pronto = due.isValid() ? std::trunc(now().msecsTo(due.startOfDay()) / 86400000.0) : 9999;
        // Values in braces are evaluated from left to right, so the ID is raised before the load
        // date uses it. That date stays valid for any ID, as the month runs from 1 to 12 and the
        // day from 1 to 27: ID 1 gives 2 February, ID 40 gives 14 May. Ricarico is the same 2.2 on
        // each card, Note is left empty, and Valore is stock times purchase price, so the last
        // wine, with -2 bottles at 11.333, is worth -22.666.
        rows.append(QVariantList{++id,
                                 text(w.codice),
                                 text(w.descrizione),
                                 text(w.composizione),
                                 text(w.anno),
                                 text(w.gradi),
                                 text(w.produttore),
                                 text(w.fornitore),
                                 text(w.zona),
                                 text(w.regione),
                                 text(w.gruppo),
                                 text(w.tipologia),
                                 text(w.capacita),
                                 text(w.collocazione),
                                 w.quantita,
                                 w.prezzoAcq,
                                 2.2,
                                 w.prezzoVen,
                                 w.prezzoBic,
                                 w.incarta,
                                 QDate(2026, 1 + id % 12, 1 + id % 27),
                                 due.isValid() ? QVariant(due) : QVariant(),
                                 w.scorta,
                                 text(w.degustazione),
                                 w.punti1,
                                 w.punti2,
                                 w.punti3,
                                 QVariant(),
                                 pronto,
                                 w.quantita * w.prezzoAcq});
    }
    // Compares text by the rules of the default locale rather than by character code, which would
    // put "Fèlsina" after "Ferrari" because è has a higher code than any plain letter. The order
    // of text columns can therefore depend on the locale of the run.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The keys are turned into column numbers once, before the sort, so that the comparison does
    // not search the names again for each pair of rows.
    QList<int> columns;
    for (const QString& key : sortKeys)
        columns << int(fields.indexOf(key));
    // The sort is stable, so cards equal on all the keys keep their table order and the result is
    // repeatable. Sorting by Regione alone, for example, leaves the Piedmont wines in the order
    // they have in the table.
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        // A later key is looked at only when the earlier ones are equal.
        for (int c : columns) {
            const QVariant& x = a.at(c);
            const QVariant& y = b.at(c);
            int order = 0;
            // One side being a date is enough, since a card without a due date holds an empty
            // value there. That value converts to an invalid date, which is lower than any valid
            // one, so such cards come first. Two empty values reach the text comparison and are
            // equal. Numbers need their own branch because as text 110 would come before 95.
            // Missing text compares as an empty string and also comes first.
            if (x.typeId() == QMetaType::QDate || y.typeId() == QMetaType::QDate)
                order = x.toDate() < y.toDate() ? -1 : x.toDate() > y.toDate() ? 1 : 0;
            else if (x.typeId() == QMetaType::Double || y.typeId() == QMetaType::Double)
                order = x.toDouble() < y.toDouble() ? -1 : x.toDouble() > y.toDouble() ? 1 : 0;
            else
                order = collator.compare(x.toString(), y.toString());
            if (order != 0)
                return order < 0;
        }
        return false;
    });
    // Filled only now, because the rows are added in their final order.
    auto data = std::make_unique<report::MemoryDataSet>(QStringLiteral("Schede"), fields);
    for (const QVariantList& row : rows)
        data->addRow(row);
    return data;
}

// Makes the journal from a short list of moves, taking each wine's code, description, year and
// prices from the wine table. The rows come out in list order, which is also the order of their
// IDs and dates.
std::unique_ptr<report::MemoryDataSet> giornale()
{
    // Prezzo_acq and Prezzo_ven have a small second part here, while the cards spell them
    // Prezzo_Acq and Prezzo_Ven.
    auto data = std::make_unique<report::MemoryDataSet>(QStringLiteral("giornale"),
                                                        QStringList{"ID", "Causale", "Data", "Codice", "Descrizione",
                                                                    "Anno", "Quantita", "Prezzo_acq", "Prezzo_ven",
                                                                    "Storno", "Stornato", "Rettifica", "Nota_storno"});
    // The day is one of December 2026. The wine is an index from zero into the wine table, so it
    // is one less than the card's ID: 29 is the card with ID 30, NDA-030. The adjustment flag
    // comes last with a default, so ordinary moves can leave it out.
    struct Move {
        const char* causale;
        int day;
        int wine;
        double quantita;
        bool adjustment = false;
    };
    // A move's ID is its place in this list, counted from one. Quantities carry their sign,
    // positive for C and negative for S. A reversal repeats the wine with the other letter and the
    // opposite quantity: the load of 36 on the 14th is undone by -36 on the 20th.
    const Move moves[] = {
        {"C", 2, 0, 24},
        {"C", 2, 2, 48},
        {"S", 5, 2, -6},
        {"S", 6, 13, -2},
        {"C", 9, 20, 12},
        {"S", 11, 0, -6},
        {"S", 12, 18, -4},
        {"C", 14, 29, 36},
        {"S", 15, 29, -8},
        {"S", 16, 21, -1},
        {"C", 17, 35, 12},
        {"S", 18, 35, -3},
        {"S", 19, 5, -2},
        {"S", 19, 3, -1},
        {"C", 20, 8, 6},
        // The reversals of the load of the 14th and of the unload of the 12th.
        {"S", 20, 29, -36},
        {"C", 20, 18, 4},
        // A count found six more bottles of one wine and one fewer of another.
        {"C", 20, 3, 6, true},
        {"S", 20, 5, -1, true},
    };
    // These numbers follow the list above by hand: the sixteenth move reverses the eighth, and the
    // seventeenth the seventh. A move inserted ahead of any of them shifts the IDs, and the pairs
    // must then be renumbered.
    const std::map<int, int> reversed = {{16, 8}, {17, 7}}; // reversal -> movement, by ID
    int id = 0;
    for (const Move& m : moves) {
        const Wine& w = wines[m.wine];
        // Raised before the search below, which compares IDs counted from one.
        ++id;
        QVariant storno, stornato;
        QString note;
        // The map leads only from a reversal to its movement, so both sides of each pair are
        // checked to link the rows both ways. Row 16 gets Storno 8 and the note "reversal"; row 8
        // gets Stornato 16 and the note "reversed". Rows in no pair keep both links empty and an
        // empty note.
        for (const auto& [reversal, movement] : reversed) {
            if (reversal == id)
                storno = movement, note = QStringLiteral("reversal");
            if (movement == id)
                stornato = reversal, note = QStringLiteral("reversed");
        }
        // Values follow the order of the field names given above. Rettifica is 1 for a count's
        // adjustment and empty, not zero, for the other moves.
        data->addRow({id, QString::fromLatin1(m.causale), QDate(2026, 12, m.day), text(w.codice), text(w.descrizione),
                      text(w.anno), m.quantita, w.prezzoAcq, w.prezzoVen, storno, stornato,
                      m.adjustment ? QVariant(1) : QVariant(), note});
    }
    return data;
}

// The heading is a data set of a single row, so a report reads it by field name as it does the
// cards and the journal.
std::unique_ptr<report::MemoryDataSet> intestazione()
{
    auto data = std::make_unique<report::MemoryDataSet>(QStringLiteral("intestazione"),
                                                        QStringList{"Utente", "Ricarico"});
    // This Ricarico differs from the 2.2 on the cards, so a value taken from the wrong data set
    // can be told apart.
    data->addRow({QStringLiteral("Enoteca Al Ponte"), 1.8});
    return data;
}

}
