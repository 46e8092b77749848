// Times the CSV import of cards at the size a large cellar program's export
// has: a file of N rows (default 100,000, every column of a card, the text
// with a decimal comma and a semicolon as a spreadsheet writes it) read,
// parsed, planned and stored into an empty cellar, each step on its own,
// then the whole as the import window runs it. Also the plain export of the
// cards imported. Target: the whole import under 10 s.
//
//   bench_csv_import [rows]
#include "data/CardImport.h"
#include "data/CardImportMapping.h"
#include "data/CsvExport.h"
#include "data/DataDirectorySetup.h"
#include "db/Database.h"
#include "db/DateValue.h"
#include "db/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    const QString file = dir.filePath("cards.csv");
    {
        QByteArray csv = "\xEF\xBB\xBF"
                         "Codice;Descrizione;Vitigno;Anno;Gradi;Produttore;Fornitore;Zona;Regione;Gruppo;"
                         "Tipologia;Contenitore;Posizione;Quantità;Prezzo acquisto;Ricarico;Prezzo vendita;"
                         "Bicchiere;Carta vini;Scadenza;Sottoscorta;Degustazione;Punti1;Note\r\n";
        for (int i = 0; i < rows; ++i)
            csv += QStringLiteral("C%1;Vino numero %1 \"riserva\";Nebbiolo;%2;14,5;Produttore %3;Fornitore %4;Zona %5;"
                                  "Piemonte;Rossi;Rosso fermo;0,75 l;A%6;%7;%8,50;2,2;;%9,00;sì;31/12/%10;2;"
                                  "Note di degustazione, frutti rossi;%11;\r\n")
                       .arg(i)
                       .arg(1990 + i % 35)
                       .arg(i % 900)
                       .arg(i % 40)
                       .arg(i % 300)
                       .arg(i % 999)
                       .arg(i % 24)
                       .arg(5 + i % 80)
                       .arg(2 + i % 9)
                       .arg(2027 + i % 20)
                       .arg(80 + i % 20)
                       .toUtf8();
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(csv);
        std::printf("file: %d rows, %.1f MB\n", rows, csv.size() / 1e6);
    }
    db::Database database;
    database.setFileName(dir.filePath("enocell.mdb"));
    database.open();

    QElapsedTimer whole, step;
    whole.start();
    step.start();
    const data::CsvText text = data::readCsvText(file);
    std::printf("read and decode: %lld ms\n", step.restart());
    const QChar separator = data::guessCsvSeparator(text.text);
    const data::CsvTable table = data::parseCsvTable(text.text, separator);
    std::printf("parse: %lld ms (%lld records)\n", step.restart(), qlonglong(table.rows.size()));
    data::CardImport import(database, QLocale(QLocale::Italian, QLocale::Italy));
    const auto plan = import.plan(table, data::guessCardMapping(table.header), data::ExistingCards::Update,
                                  [](int) { return true; });
    std::printf("plan: %lld ms (%d new, %lld refused)\n", step.restart(), plan->created,
                qlonglong(plan->refused.size()));
    import.store(*plan, db::toDays(QDate(2026, 12, 21)), [](int) { return true;
});
std::printf("store: %lld ms\n", step.restart());
std::printf("whole import: %lld ms\n", whole.elapsed());

db::Table cards(database, "Schede");
cards.open();
QVector<data::CsvColumn> columns;
for (int c = 1; c < cards.columnCount(); ++c)
    columns.append({cards.column(c).name, cards.column(c).name, {}});
step.restart();
data::exportCsv(cards, columns, data::CsvFlavour::plain(), dir.filePath("out.csv"));
std::printf("plain export of the %d cards: %lld ms\n", cards.recordCount(), step.elapsed());
return 0;
}
