// Times the CSV import of cards at the size a large cellar program's export
// has: a file of N rows (default 100,000, every column of a card, the text
// with a decimal comma and a semicolon as a spreadsheet writes it) counted
// and stored into an empty cellar as the import window runs it, read from
// the disk a piece at a time; prints the time of each step and the peak
// memory of the process (the file is written a piece at a time too, so the
// peak is the import's). Also the plain export of the cards imported.
// Targets: 100,000 rows under 5 s; at most about 200 MB at a million rows.
//
//   bench_csv_import [rows]
#include "data/CardImport.h"
#include "data/CardImportMapping.h"
#include "data/CsvExport.h"
#include "data/CsvReader.h"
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
#include <sys/resource.h>

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

void writeFile(const QString& path, int rows)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly);
    out.write("\xEF\xBB\xBF"
              "Codice;Descrizione;Vitigno;Anno;Gradi;Produttore;Fornitore;Zona;Regione;Gruppo;"
              "Tipologia;Contenitore;Posizione;Quantità;Prezzo acquisto;Ricarico;Prezzo vendita;"
              "Bicchiere;Carta vini;Scadenza;Sottoscorta;Degustazione;Punti1;Note\r\n");
    QByteArray piece;
    for (int i = 0; i < rows; ++i) {
        piece += QStringLiteral("C%1;Vino numero %1 \"riserva\";Nebbiolo;%2;14,5;Produttore %3;Fornitore %4;Zona %5;"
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
        if (piece.size() > (1 << 20)) {
            out.write(piece);
            piece.clear();
        }
    }
    out.write(piece);
    std::printf("file: %d rows, %.1f MB\n", rows, out.size() / 1e6);
}

}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    DataDirectorySetup().make(dir.path(), false);
    const QString file = dir.filePath("cards.csv");
    writeFile(file, rows);
    db::Database database;
    database.setFileName(dir.filePath("enocell.mdb"));
    database.open();
    std::printf("peak memory before the import: %.0f MB\n", peakMegabytes());

    QElapsedTimer whole, step;
    whole.start();
    step.start();
    data::CsvSource source(file);
    std::printf("encoding and separator: %lld ms\n", step.restart());
    data::CardImport import(database, QLocale(QLocale::Italian, QLocale::Italy));
    data::ImportOptions options;
    options.mapping = data::guessCardMapping(source.header());
    auto plan = import.plan(source, options, [](int) { return true; });
    std::printf("count: %lld ms (%d new, %lld refused)\n", step.restart(), plan->created,
                qlonglong(plan->refused.size()));
    import.store(source, *plan, db::toDays(QDate(2026, 12, 21)), [](int) { return true;
});
std::printf("store: %lld ms\n", step.restart());
std::printf("whole import: %lld ms, peak memory %.0f MB\n", whole.elapsed(), peakMegabytes());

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
