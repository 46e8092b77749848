/*
 * Prints the report templates from the share folder with the test cellar's data and checks what
 * comes out: the text and its order, the sums, the exported files and the room the texts have. A
 * test usually builds a Data sorted the way its list needs, passes it with a Translator through
 * run(), and flattens the prepared pages with joinedText() so that inOrder() can look for the
 * expected words. The expected values are mostly worked out from the same data sets by column()
 * and total(), which move the cursor of the set they read. The fixed clock and the default locale
 * are set once before the tests and shared by them, because dates and number formats in the
 * expected texts depend on them.
 */
#include "Cellar.h"
#include "ExportChecks.h"
#include "TestMain.h"
#include "core/Clock.h"
#include "printout/TemplateWalk.h"
#include "report/Outputs.h"
#include "report/Report.h"
#include "report/TextMeasure.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace report;

namespace {

// The first bracketed token of a text replaced from a small table, as the
// program's translation does; a token without an entry stays.
class Translator {
public:
    // The keys must be in upper case and keep their brackets, since the lookup turns the token it
    // finds into upper case and searches for it with the brackets on.
    explicit Translator(QHash<QString, QString> values) : m_values(std::move(values)) {}
    // Reads "[TOKEN]=value" lines.
    static Translator fromFile(const QString& path)
    {
        // The first entry of a token wins and later ones are ignored. The cut is at the first '=',
        // so "[A]=x=y" gives the value "x=y"; lines without '=' or starting with it are skipped. A
        // file that can't be opened leaves the table empty, and every text then comes back as it
        // was.
        QHash<QString, QString> values;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QRegularExpression("\r\n|\r|\n")))
                if (int eq = int(line.indexOf('=')); eq > 0 && !values.contains(line.left(eq).toUpper()))
                    values.insert(line.left(eq).toUpper(), line.mid(eq + 1));
        return Translator(values);
    }
    QString operator()(const QString& text) const
    {
        // For "Tot. [REP_TOTALE]:" a is 5 and b is 16, so the 12 characters from 5 on are the
        // token and the result is "Tot. Total:" with the test table. A second token in the same
        // text is left as written.
        const int a = int(text.indexOf('[')), b = int(text.indexOf(']'));
        // Also covers a missing closing bracket, where b is -1, and a ']' that stands before the
        // first '['.
        if (a < 0 || b < a)
            return text;
        const QString value = m_values.value(text.mid(a, b - a + 1).toUpper());
        // An entry with an empty value counts as no entry, so the token stays visible instead of
        // vanishing from the printout.
        return value.isEmpty() ? text : text.left(a) + value + text.mid(b + 1);
    }

private:
    QHash<QString, QString> m_values;
};

// Tests also rely on what is absent here: the inventory test looks for "[CODICE]" and the journal
// test for "[REP_SALDO]" as written. Adding either token means changing those tests.
const QHash<QString, QString> testValues{
    {"[STAMPE]", "Print preview"},
    {"[REP_TOTALE_GENERALE]", "Grand total"},
    {"[REP_PAGINA]", "Page"},
    {"[REP_TOTALE]", "Total"},
    {"[DESCRIZIONE]", "Wine"},
    {"[REP_CARTA_DEI_VINI]", "Wine List"},
    {"[REP_VINI_ELENCATI]", "Wines:"},
    {"[REP_VINI_DA_RIORDINARE]", "To reorder:"},
    {"[DEGUSTAZIONE]", "Tasting notes"},
    {"[REP_TOTALI]", "Totals"},
    {"[PUNTI1]", "Eye"},
    {"[REP_INVENTARIO]", "Cellar inventory"},
};

// Owns the data sets of one printout. list() hands out bare pointers to them, so a Data must live
// until the report has been prepared.
struct Data {
    std::unique_ptr<MemoryDataSet> schede, giornale, intestazione, cartaVini;
    QList<DataSet*> list() const
    {
        QList<DataSet*> sets{schede.get(), giornale.get(), intestazione.get()};
        // The wine list is null while a Data is being built, because it is made from the cards
        // already in it; a null pointer must not reach the report.
        if (cartaVini)
            sets << cartaVini.get();
        return sets;
    }
};

// The guests' list as the program gives it to a report: the cards on the
// list with stock, in sections (here: one per type, in the cards' order),
// their prices as guests read them.
std::unique_ptr<MemoryDataSet> wineListOf(MemoryDataSet& cards)
{
    // The order here is the order of the values in addRow below; a field added in one place must
    // be added at the same position in the other. Prezzo_Ven and Prezzo_Bic carry the prices as
    // the cards hold them, Prezzo and Bicchiere the same two as text.
    const QStringList fields{"Sezione", "Descrizione", "Produttore", "Regione", "Composizione",
                             "Anno",    "Prezzo_Ven",  "Prezzo_Bic", "Prezzo",  "Bicchiere"};
    auto list = std::make_unique<MemoryDataSet>("CartaVini", fields);
    // A price of 7.5 becomes "€ 7.50". Zero, a negative number or a value that is no number gives
    // an empty text, so a wine not sold by the glass shows no "€ 0.00".
    auto price = [](const QVariant& v) {
        return v.toDouble() > 0 ? QString("€ %1").arg(v.toDouble(), 0, 'f', 2) : QString();
    };
    for (cards.first(); !cards.eof(); cards.next()) {
        // Rows keep the cards' order, so a section is in one piece only if the cards are sorted by
        // Tipologia first.
        if (!cards.value("Incarta").toBool() || !(cards.value("Quantita").toDouble() > 0))
            continue;
        list->addRow({cards.value("Tipologia").toString() + " section", cards.value("Descrizione"),
                      cards.value("Produttore"), cards.value("Regione"), cards.value("Composizione"),
                      cards.value("Anno"), cards.value("Prezzo_Ven"), cards.value("Prezzo_Bic"),
                      price(cards.value("Prezzo_Ven")), price(cards.value("Prezzo_Bic"))});
    }
    // The loop leaves the cursor past the last card; put it back so that whoever reads the cards
    // next starts on a row.
    cards.first();
    return list;
}

// The keys order the cards, and through them the wine list. The journal and the heading take no
// keys.
Data cellarSortedBy(const QStringList& keys)
{
    Data data{cellar::schede(keys), cellar::giornale(), cellar::intestazione(), nullptr};
    data.cartaVini = wineListOf(*data.schede);
    return data;
}

QString templatePath(const QString& name) { return QStringLiteral(ENOCELL_SHARE_DIR "/templates/") + name; }

// Reads one field of every row, or of the rows keep accepts, in the set's present order. It ends
// on the first row, so a current row chosen before the call is lost: pick the row afterwards, as
// the tasting card test does.
QStringList column(MemoryDataSet& data, const char* field, const std::function<bool(MemoryDataSet&)>& keep = {})
{
    QStringList values;
    for (data.first(); !data.eof(); data.next())
        if (!keep || keep(data))
            values << data.value(field).toString();
    data.first();
    return values;
}

// Sums a field over every row or those keep accepts, and like column() ends on the first row. A
// value that can't be read as a number adds 0.
double total(MemoryDataSet& data, const char* field, const std::function<bool(MemoryDataSet&)>& keep = {})
{
    double sum = 0;
    for (data.first(); !data.eof(); data.next())
        if (!keep || keep(data))
            sum += data.value(field).toDouble();
    data.first();
    return sum;
}

// The words of a text with one blank between each: where a line breaks
// depends on the font, which these tests of content leave alone.
QString words(const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return QString(text).replace(blanks, QStringLiteral(" "));
}

// The line feed between pages becomes a blank in words(), so the text of all pages reads as one
// line and a test need not know where a page ends.
QString joinedText(const PreparedReport& prepared)
{
    QString out;
    for (const auto& page : prepared.pages)
        out += page.text() + QLatin1Char('\n');
    return words(out);
}

// Whether each needle's words follow the previous needle's in haystack.
bool inOrder(const QString& haystack, const QStringList& needles)
{
    // Taking the earliest match each time is enough: if the needles occur in order at all, this
    // finds them. They are matched as parts of the text, so a short one such as "3" may also be
    // found inside a longer number.
    qsizetype at = 0;
    for (const QString& needle : needles) {
        at = haystack.indexOf(words(needle), at);
        if (at < 0)
            return false;
        // Going on behind the match means that a needle given twice must occur twice, which the
        // journal test uses for its repeated "reversed".
        at += words(needle).size();
    }
    return true;
}

// The cellar with every text as long as its column allows, as a real cellar's
// longest names are: what a printout must hold without one text running into
// the next.
QString lengthened(const QString& text, int width)
{
    // These are 69 characters, so a width of 100 is filled only by a text that has at least 31 of
    // its own.
    static const QString more = QStringLiteral(" Riserva Speciale Vigna della Tenuta di Montalcino Superiore Classico");
    // "Rossi" with a width of 10 becomes "Rossi Rise". A longer text is cut to the width, an empty
    // one stays empty so that blank fields are still tried, and a width of 0 or less leaves the
    // text alone. Trimming can take off a blank where the cut falls.
    return width <= 0 || text.isEmpty() ? text : (text + more).left(width).trimmed();
}

// Copies a set with its texts lengthened by field, 50 characters where widths names none. The
// source is left at its end, not on its first row.
std::unique_ptr<MemoryDataSet> withLongTexts(MemoryDataSet& from, const QHash<QString, int>& widths)
{
    QStringList fields;
    for (const QString& f : from.fieldNames())
        fields << f;
    auto out = std::make_unique<MemoryDataSet>(from.name(), fields);
    for (from.first(); !from.eof(); from.next()) {
        QVariantList row;
        for (const QString& f : fields) {
            const QVariant v = from.value(f);
            // Only values held as strings grow. Dates, numbers and flags keep their type, which
            // sums and comparisons need.
            row << (v.typeId() == QMetaType::QString ? QVariant(lengthened(v.toString(), widths.value(f, 50))) : v);
        }
        out->addRow(row);
    }
    return out;
}

Data longCellar(const QStringList& keys)
{
    // The sorting happens before the texts grow, so the rows keep the order of the original names.
    Data plain = cellarSortedBy(keys);
    const QHash<QString, int> widths{{"Codice", 13},    {"Anno", 4},           {"Gradi", 5},  {"Collocazione", 10},
                                     {"Causale", 1},    {"Degustazione", 100}, {"Note", 100}, {"Composizione", 50},
                                     {"Nota_storno", 0}}; // a word of the language file, not the user's
    Data data{withLongTexts(*plain.schede, widths), withLongTexts(*plain.giornale, widths),
              withLongTexts(*plain.intestazione, widths), nullptr};
    // Made from the lengthened cards and not copied from plain, so that the guests' list has the
    // long names too.
    data.cartaVini = wineListOf(*data.schede);
    return data;
}

// Where a text line's letters are on the page, from its font's measures.
QList<std::pair<QRectF, QString>> inkOf(const PreparedReport& prepared, const PreparedPage& page, TextMeasure& measure)
{
    // Gives one rectangle per line that isn't blank, in the page's own coordinates. It measures
    // the letters and not the box, so a line wider than its box reaches out of it and can be
    // caught.
    QList<std::pair<QRectF, QString>> ink;
    for (const Primitive& p : page.items) {
        if (p.kind != Primitive::Text)
            continue;
        const int font = measure.font(prepared.fonts.at(p.font));
        for (int i = 0; i < p.lines.size(); ++i) {
            const QString& line = p.lines.at(i);
            if (line.trimmed().isEmpty())
                continue;
            const QRectF box = p.lineRect(i);
            const double width = measure.width(font, line);
            const double left = p.align == HAlign::Right    ? box.right() - width
                                : p.align == HAlign::Center ? box.center().x() - width / 2
                                                            : box.left();
            // Drawn in by 0.05 on every side, so that lines which merely touch, or overlap by a
            // rounding error, don't count as running into each other.
            ink << std::pair{QRectF(left, box.top(), width, box.height()).adjusted(0.05, 0.05, -0.05, -0.05), line};
        }
    }
    return ink;
}

}

class TestShippedTemplates : public QObject {
    Q_OBJECT

    FixedClock m_clock{cellar::now()};
    // Takes the exports of every run. The names come from the template alone, so a later run of
    // the same template writes over the earlier files.
    QTemporaryDir m_dir;

    // The way every printed test goes from a template to prepared pages. Since it also checks the
    // exports, each test that prints covers PDF, RTF and text for its template and data.
    PreparedReport run(const QString& file, const Data& data, const Translator& translate,
                       const QString& selection = {})
    {
        Report report;
        report.setSelection(selection);
        // Set before loading and not after, because the inventory test expects the template's own
        // title in the result.
        report.setTitle(translate(report.title()));
        report.loadFromFile(templatePath(file));
        // Must follow loading, which brings the texts to translate, and come before prepare(),
        // which makes the pages from them.
        translateTemplate(report, [&](const QString& t) { return translate(t); });
        report.setDataSets(data.list());
        PreparedReport prepared = report.prepare();
        checkExports(file, prepared);
        return prepared;
    }

    // A failed QVERIFY leaves only the function it stands in, with a bare return; hence a void
    // helper. The failure is recorded, and run() still returns the pages to its test.
    void checkExports(const QString& file, const PreparedReport& prepared)
    {
        const QString base = m_dir.filePath(QFileInfo(file).baseName());
        writePdf(prepared, base + ".pdf");
        QVERIFY2(exports::pdfHasPages(exports::read(base + ".pdf"), prepared.pageCount()), qPrintable(file));
        writeRtf(prepared, base + ".rtf");
        QVERIFY2(exports::rtfIsWellFormed(exports::read(base + ".rtf")), qPrintable(file));
        writeText(prepared, base + ".txt");
        const QString text = QString::fromUtf8(exports::read(base + ".txt"));
        // Form feeds stand between pages and not after the last: three pages have two.
        QCOMPARE(text.count('\f'), prepared.pageCount() - 1);
        // Lines are compared without their outer blanks, as the text export may indent them to
        // keep the columns.
        for (const auto& page : prepared.pages)
            for (const QString& line : page.text().split('\n', Qt::SkipEmptyParts))
                QVERIFY2(text.contains(line.trimmed()), qPrintable(file + ": " + line));
    }

private slots:
    void initTestCase()
    {
        // The expected sums are written with QLocale(), which takes this default: 1234.5 with two
        // decimals reads "1,234.50". Without it the tests would depend on the machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Due dates and the printing date are compared with fixed texts, so the day must not move.
        Clock::install(&m_clock);
        QVERIFY(m_dir.isValid());
    }
    // The installed clock is a member of this object and must not stay in use after it is gone.
    void cleanupTestCase() { Clock::install(nullptr); }

    void inventoryListsEveryCardWithGrandTotals()
    {
        Data data = cellarSortedBy({"Descrizione"});
        PreparedReport out = run("inventario.frf", data, Translator(testValues));
        const QString text = joinedText(out);
        QVERIFY(out.pageCount() >= 1);
        QCOMPARE(out.title, QString("Cellar inventory")); // the template's title, not the preview's caption
        QVERIFY(inOrder(text, column(*data.schede, "Descrizione")));
        QVERIFY(text.contains("Enoteca Al Ponte"));
        // The blank after the word keeps "Wines:" from passing for the translated [DESCRIZIONE].
        QVERIFY(text.contains("Wine "));
        QVERIFY(text.contains("[CODICE]")); // no value in the test table: shown as written
        // Summed from the cards, not written down, so the test follows changes in the test cellar.
        const double bottles = total(*data.schede, "Quantita"), value = total(*data.schede, "Valore");
        QVERIFY2(inOrder(text, {"Grand total", QLocale().toString(bottles, 'f', 0), QLocale().toString(value, 'f', 2)}),
                 qPrintable(text.right(300)));
        QVERIFY(text.contains(QString("Wines: %1").arg(cellar::wineCount())));
        QVERIFY(text.contains(QString("Page 1 / %1").arg(out.pageCount())));
        QVERIFY(text.contains("20/12/2026"));
    }

    void wineListShowsItsSectionsAndOnlyWinesOnTheList()
    {
        // Tipologia comes first so that the wines of a section stand together; the expected
        // headings below depend on it as well.
        Data data = cellarSortedBy({"Tipologia", "Descrizione"});
        PreparedReport out = run("cartavini.frf", data, Translator(testValues));
        const QString text = joinedText(out);
        // The same condition as in wineListOf(); the two must change together.
        auto listed = [](MemoryDataSet& d) {
            return d.value("Incarta").toBool() && d.value("Quantita").toDouble() > 0;
        };
        QStringList expected;
        QString group;
        for (data.schede->first(); !data.schede->eof(); data.schede->next()) {
            if (!listed(*data.schede))
                continue;
            // A heading is expected only where the section changes: cards of types A, A and B give
            // "A section", two wines, "B section" and one wine.
            if (data.schede->value("Tipologia").toString() + " section" != group)
                expected << (group = data.schede->value("Tipologia").toString() + " section");
            expected << data.schede->value("Descrizione").toString();
        }
        QVERIFY(inOrder(text, expected));
        QVERIFY(text.startsWith("ENOTECA AL PONTE Wine List "));
        QVERIFY(!text.contains("Friulano"));                          // not on the list
        QVERIFY(!text.contains("Lagrein"));                           // out of stock
        QVERIFY(!text.contains("Prezzo") && !text.contains("19.50")); // no purchase prices for guests
        QVERIFY(inOrder(text, {"Franciacorta Brut", "€ 38.00", "€ 7.50"}));
    }

    // The selection line says what the printout holds: the user's choice,
    // then what the template's own filter keeps.
    void filteredListsStateTheirOwnConditionOnTheSelectionLine_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "english.lng";
        QTest::newRow("Italian") << "italiano.lng";
    }
    void filteredListsStateTheirOwnConditionOnTheSelectionLine()
    {
        QFETCH(QString, language);
        const Translator translate = Translator::fromFile(QStringLiteral(ENOCELL_SHARE_DIR "/lang/") + language);
        const std::pair<const char*, const char*> lists[] = {{"cartavini.frf", "[REP_FILTRO_CARTA]"},
                                                             {"sottoscorta.frf", "[REP_FILTRO_SOTTOSCORTA]"},
                                                             {"scadenze.frf", "[REP_FILTRO_SCADENZA]"}};
        for (const auto& [file, condition] : lists) {
            const QString stated = translate(QLatin1String(condition));
            // A text still in brackets means the language file or its entry was not found. Without
            // this check the untranslated token could be found on the page and pass.
            QVERIFY2(!stated.startsWith('['), condition);
            Data data = cellarSortedBy({"Descrizione"});
            QVERIFY2(joinedText(run(file, data, translate)).contains(stated), file);
            const QString chosen = translate("[GRUPPO]") + ": Rossi";
            data = cellarSortedBy({"Descrizione"});
            QVERIFY2(
                joinedText(run(file, data, translate, chosen)).contains(chosen + QString::fromUtf8(" · ") + stated),
                file);
        }
        Data data = cellarSortedBy({"Descrizione"}); // a list of every card states none
        QVERIFY(!joinedText(run("inventario.frf", data, translate)).contains(translate("[REP_FILTRO_CARTA]")));
    }

    void underStockListShowsCardsBelowTheirReorderLevel()
    {
        Data data = cellarSortedBy({"Descrizione"});
        PreparedReport out = run("sottoscorta.frf", data, Translator(testValues));
        const QString text = joinedText(out);
        // A card exactly at its reorder level is not under it and must not be listed.
        auto under = [](MemoryDataSet& d) { return d.value("Quantita").toDouble() < d.value("Scorta").toDouble(); };
        const QStringList wanted = column(*data.schede, "Descrizione", under);
        // Keeps the test from passing on an empty or almost empty list if the test cellar changes.
        QVERIFY(wanted.size() > 3);
        QVERIFY(inOrder(text, wanted));
        for (const QString& name : column(*data.schede, "Descrizione", [&](MemoryDataSet& d) { return !under(d); }))
            QVERIFY2(!text.contains(name + " "), qPrintable(name));
        // The shortfalls of the listed cards added up: levels of 6 and 12 with stocks of 2 and 9
        // give 18 - 11 = 7.
        const double missing = total(*data.schede, "Scorta", under) - total(*data.schede, "Quantita", under);
        QVERIFY(inOrder(text, {QString("To reorder: %1").arg(wanted.size()), QLocale().toString(missing, 'f', 0)}));
    }

    void dueDateListPutsWhatIsDueFirst()
    {
        Data data = cellarSortedBy({"Scadenza", "Descrizione"});
        // A card without a due date sorts first in the table, as an empty date does.
        PreparedReport out = run("scadenze.frf", data, Translator(testValues));
        const QString text = joinedText(out);
        QVERIFY(!text.contains("Champagne Brut")); // no due date
        // Cards whose Pronto is 9999 are not expected; all others must appear in the table's
        // order, which the sort keys make the order of due dates.
        const QStringList due = column(*data.schede, "Descrizione",
                                       [](MemoryDataSet& d) { return d.value("Pronto").toDouble() != 9999; });
        QVERIFY(inOrder(text, due));
        QVERIFY(due.first().startsWith("Vin Santo"));
        // From 31/12/2024 to 20/12/2026 there are 365 + 354 = 719 days, shown negative because the
        // date has passed. A wine still ahead of its date has the open circle instead.
        QVERIFY2(inOrder(text, {QString::fromUtf8("●"), "31/12/2024", "-719", "Vin Santo"}),
                 qPrintable(text.left(600)));
        QVERIFY(inOrder(text, {QString::fromUtf8("○"), "24/12/2026", "3", "Rosso di Montepulciano"}));
    }

    void valuationTotalsEachGroupAndTheWhole()
    {
        Data data = cellarSortedBy({"Gruppo", "Descrizione"});
        PreparedReport out = run("valorizzazione.frf", data, Translator(testValues));
        const QString text = joinedText(out);
        QStringList expected;
        // The groups are written out in the order the sorting gives. inOrder() only moves forward,
        // so each group's heading must come after the total of the one before; a new group in the
        // test cellar needs a place here.
        for (const QString& group : QStringList{"Centro", "Estero", "Nord", "Sud e Isole"}) {
            auto in = [&](MemoryDataSet& d) { return d.value("Gruppo").toString() == group; };
            expected << group + " " << column(*data.schede, "Descrizione", in) << QString("Total %1 ").arg(group)
                     << QLocale().toString(total(*data.schede, "Valore", in), 'f', 2);
        }
        expected << "Grand total" << QLocale().toString(total(*data.schede, "Valore"), 'f', 2);
        QVERIFY2(inOrder(text, expected), qPrintable(text));
    }

    void journalExtractTotalsLoadsAndUnloads()
    {
        Data data = cellarSortedBy({"Descrizione"});
        PreparedReport out = run("giornale.frf", data, Translator(testValues));
        const QString text = joinedText(out);
        // A reversal counts against the movement it reverses: the load of 36
        // and the unload of 4 are netted out, so neither is in the totals.
        // The corrections of a count stand apart, netted.
        const auto bought = [](MemoryDataSet& d) { return !d.value("Rettifica").toBool(); };
        // The positive rows hold the load of 36 and also the +4 that reverses the unload of 4, so
        // both come off: 142 - 36 - 4 = 102.
        const double loads = total(*data.giornale, "Quantita",
                                   [&](MemoryDataSet& d) { return bought(d) && d.value("Quantita").toDouble() > 0; })
                             - 36 - 4;
        // The mirror image: the negative rows hold the unload of 4 and the -36 that reverses the
        // load, so the same two numbers come off after the sign is turned.
        const double unloads = -total(*data.giornale, "Quantita", [&](MemoryDataSet& d) {
            return bought(d) && d.value("Quantita").toDouble() < 0;
        }) - 36 - 4;
        // Pins the figure itself, so that a change in the journal's rows shows here and not as a
        // puzzling mismatch in the text.
        QCOMPARE(loads, 102.0);
        QVERIFY(inOrder(text, column(*data.giornale, "Descrizione")));
        // The +5 is the two corrections netted, +6 and -1.
        QVERIFY2(inOrder(text, {"Totals", QString::number(loads), QString::number(unloads), "+5"}),
                 qPrintable(text.right(400)));
        // Each correction in its own column, signed; the balance nets all.
        const QString adjusted = text.mid(text.indexOf(column(*data.giornale, "Descrizione").at(17)));
        QVERIFY2(inOrder(adjusted, {"+6", column(*data.giornale, "Descrizione").at(18), "-1"}), qPrintable(adjusted));
        // Reversed movements cancel out by themselves, so the plain sum of all rows is the loads
        // of 102 less the unloads, plus the 5 of the corrections.
        QVERIFY(text.contains(QString("[REP_SALDO] %1").arg(total(*data.giornale, "Quantita"))));
        // Each reversal shows as such, in its movement's column with the sign turned.
        QVERIFY2(inOrder(text, {"reversed", "4", "reversed", "36", "reversal", "-36", "reversal", "-4"}),
                 qPrintable(text));
        QVERIFY(inOrder(text, {"02/12/2026", "20/12/2026"}));
    }

    void tastingCardPrintsTheCurrentWine()
    {
        Data data = cellarSortedBy({"Descrizione"});
        int barolo = int(column(*data.schede, "Descrizione").indexOf("Barolo Cannubi"));
        // Chosen after column(), which would put the cursor back on the first row.
        data.schede->setCurrentRow(barolo);
        PreparedReport out = run("scheda.frf", data, Translator(testValues));
        QCOMPARE(out.pageCount(), 1);
        const QString text = joinedText(out);
        QVERIFY2(inOrder(text, {"Barolo Cannubi", "Marchesi di Barolo", "2019", "14.5 % vol", "Nebbiolo", "0,75 l",
                                "Barolo", "Piemonte", "Tasting notes", "Rosa appassita", "Eye", "94", "93", "94"}),
                 qPrintable(text));
        QVERIFY(!text.contains("Barbaresco"));
        // Preparing the card must leave the user's row where it was. No call to column() or
        // total() on the cards may come before this line, as it would move the cursor.
        QCOMPARE(data.schede->currentRow(), barolo);
    }

    // With ENOCELL_REPORT_RENDER=dir the templates are also written there as PDF,
    // translated by share/lang/english.lng (or ENOCELL_REPORT_LANG), for a look.
    void noTextRunsIntoAnotherOnLongNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("language");
        // Each template with the sort keys its list needs. The journal has none, since the keys
        // order only the cards.
        const std::pair<const char*, QStringList> runs[] = {{"inventario.frf", {"Descrizione"}},
                                                            {"cartavini.frf", {"Tipologia", "Descrizione"}},
                                                            {"sottoscorta.frf", {"Descrizione"}},
                                                            {"scadenze.frf", {"Scadenza", "Descrizione"}},
                                                            {"valorizzazione.frf", {"Gruppo", "Descrizione"}},
                                                            {"giornale.frf", {}},
                                                            {"scheda.frf", {"Descrizione"}},
                                                            {"bottiglie.frf", {"Collocazione", "Descrizione"}},
                                                            {"cartellini.frf", {"Collocazione", "Descrizione"}}};
        // Nine templates in two languages make 18 rows, because translated titles differ in length
        // as much as names do.
        for (const char* language : {"english.lng", "italiano.lng"})
            for (const auto& [file, keys] : runs)
                QTest::addRow("%s %s", file, language) << QString(file) << keys << QString(language);
    }
    void noTextRunsIntoAnotherOnLongNames()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, keys);
        QFETCH(QString, language);
        Data data = longCellar(keys);
        data.schede->setCurrentRow(3);
        const Translator translate = Translator::fromFile(QStringLiteral(ENOCELL_SHARE_DIR "/lang/") + language);
        // Two names of up to 50 characters and a condition make a selection line long enough to
        // need wrapping.
        const QString selection = translate("[GRUPPO]") + ": " + lengthened("Rossi", 50) + QString::fromUtf8(" · ")
                                  + translate("[PRODUTTORE]") + ": " + lengthened("Conterno", 50)
                                  + QString::fromUtf8(" · ") + translate("[SOLO_CARTA]");
        const PreparedReport out = run(file, data, translate, selection);
        TextMeasure measure;
        // Collected over all pages, so that one run shows several places to look at; the message
        // is held to the first 12.
        QStringList faults;
        for (int n = 0; n < out.pageCount(); ++n) {
            const PreparedPage& page = out.pages.at(size_t(n));
            const auto ink = inkOf(out, page, measure);
            for (qsizetype i = 0; i < ink.size(); ++i) {
                // Nothing is left cut short: long names wrap, dates and numbers have room.
                if (ink[i].second.endsWith(QChar(0x2026)))
                    faults << QStringLiteral("page %1: \"%2\" is cut short").arg(n + 1).arg(ink[i].second);
                if (!QRectF(QPointF(0, 0), page.size).contains(ink[i].first))
                    faults << QStringLiteral("page %1: \"%2\" leaves the paper").arg(n + 1).arg(ink[i].second);
                // Starting at i + 1 compares each pair of lines once and no line with itself.
                for (qsizetype j = i + 1; j < ink.size(); ++j)
                    if (ink[i].first.intersects(ink[j].first))
                        faults << QStringLiteral("page %1: \"%2\" runs into \"%3\"")
                                      .arg(n + 1)
                                      .arg(ink[i].second, ink[j].second);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 12).join('\n')));
        // Labels and the tasting card are not lists: they say nothing of it.
        if (!QStringList{"scheda.frf", "bottiglie.frf", "cartellini.frf"}.contains(file))
            QVERIFY2(joinedText(out).contains(translate("[SOLO_CARTA]")), "the selection is printed");
    }

    void columnTitlesKeepTheirWordsWhole_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "english.lng";
        QTest::newRow("Italian") << "italiano.lng";
    }
    // A fixed text (a column title, a caption) whose word is wider than its box
    // is broken inside the word: "Vintag / e".
    void columnTitlesKeepTheirWordsWhole()
    {
        QFETCH(QString, language);
        const Translator translate = Translator::fromFile(QStringLiteral(ENOCELL_SHARE_DIR "/lang/") + language);
        QStringList faults;
        for (const char* file :
             {"inventario.frf", "cartavini.frf", "sottoscorta.frf", "scadenze.frf", "valorizzazione.frf",
              "giornale.frf", "scheda.frf", "bottiglie.frf", "cartellini.frf"}) {
            Report report;
            report.loadFromFile(templatePath(file));
            translateTemplate(report, [&](const QString& t) { return translate(t); });
            TextMeasure measure;
            // Looks at the template as loaded and translated, with no data and no prepared pages,
            // so a box is checked even if no row would print it.
            for (const auto& object : report.page(0).objects) {
                if (object->kind() != ObjectKind::Text)
                    continue;
                const auto& text = static_cast<const TextObject&>(*object);
                const QString words = text.lines.join(' ');
                if (words.contains('['))
                    continue; // a value: its length is the data's
                const int font = measure.font(text.font);
                // The padding is taken off on both sides: a box 20 wide with a padding of 1 leaves
                // 18 for a word.
                const double room = text.rect.width() - 2 * text.padding;
                // Text can wrap at blanks, so only single words need to fit; a long title of short
                // words is no fault here.
                for (const QString& word : words.split(' ', Qt::SkipEmptyParts))
                    if (measure.width(font, word) > room)
                        faults << QStringLiteral("%1 %2: \"%3\" needs %4 mm, has %5")
                                      .arg(file, text.name, word)
                                      .arg(measure.width(font, word), 0, 'f', 1)
                                      .arg(room, 0, 'f', 1);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    }

    void renderForALook()
    {
        const QString dir = qEnvironmentVariable("ENOCELL_REPORT_RENDER");
        if (dir.isEmpty())
            QSKIP("set ENOCELL_REPORT_RENDER to a folder to render the templates");
        // The variable holds the path of a language file, not just a name in the lang folder.
        const QString lang = qEnvironmentVariable("ENOCELL_REPORT_LANG",
                                                  QStringLiteral(ENOCELL_SHARE_DIR "/lang/english.lng"));
        const Translator translate = Translator::fromFile(lang);
        const std::pair<const char*, QStringList> runs[] = {{"inventario.frf", {"Descrizione"}},
                                                            {"cartavini.frf", {"Tipologia", "Descrizione"}},
                                                            {"sottoscorta.frf", {"Descrizione"}},
                                                            {"scadenze.frf", {"Scadenza", "Descrizione"}},
                                                            {"valorizzazione.frf", {"Gruppo", "Descrizione"}},
                                                            {"giornale.frf", {}},
                                                            {"scheda.frf", {"Descrizione"}},
                                                            {"bottiglie.frf", {"Collocazione", "Descrizione"}},
                                                            {"cartellini.frf", {"Collocazione", "Descrizione"}}};
        for (const auto& [file, keys] : runs) {
            Data data = cellarSortedBy(keys);
            // The tasting card prints the current wine, so this row decides which one it shows.
            data.schede->setCurrentRow(13);
            // run() makes its own exports in the temporary folder and checks them; the ones
            // written below are extra copies for the reader.
            PreparedReport out = run(file, data, translate, qEnvironmentVariable("ENOCELL_REPORT_SELECTION"));
            const QString base = QDir(dir).filePath(QFileInfo(file).baseName());
            writePdf(out, base + ".pdf");
            writeRtf(out, base + ".rtf");
            writeText(out, base + ".txt");
        }
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so moc's output has to be
// included here, after the class.
ENOCELL_TEST(TestShippedTemplates)
#include "TestShippedTemplates.moc"
