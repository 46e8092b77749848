/*
 * Holds the rules of the wine list (which card types each section gathers, how prices are rounded
 * and written, the page's address) and moves them between memory and the tables "CartaVini" and
 * "SezioniCarta". Loading falls back on the built-in defaults when the settings are not stored
 * yet. Storing checks every value first and then replaces the content of both tables in one
 * transaction. A section's types travel as one text with a line break between them, a form that
 * loading and storing must share.
 */
#include "data/WineListSettings.h"

#include "core/Errors.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Statement.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace data {

namespace {

QString cleaned(const QString& type) { return type.trimmed(); }

WineListSection section(const char* italian, const char* english, std::initializer_list<const char*> types)
{
    // Read as UTF-8 because some of the names, such as "Crémant" and "Rosé wines", go beyond
    // ASCII.
    WineListSection s{QString::fromUtf8(italian), QString::fromUtf8(english), {}};
    for (const char* type : types)
        s.types << QString::fromUtf8(type);
    return s;
}

// A value that does not fit its column.
void requireWidth(const QString& value, int width)
{
    // The size is in UTF-16 units. The message quotes no more than the first 80 of them.
    if (value.size() > width)
        throw AppError(UserText("[ERR_CARTA_TROPPO_LUNGO]",
                                "The text \"%1\" is longer than the %2 characters it may hold: nothing has been stored",
                                {value.left(80), QString::number(width)}));
}

}

QString WineListSection::name(const QString& languageCode) const
{
    // Only the bare code "it" selects Italian; "it-IT", like any other code, gives the English
    // title. A blank title gives way to the other language's.
    const bool italian = languageCode.compare(QLatin1String("it"), Qt::CaseInsensitive) == 0;
    const QString& wanted = italian ? nameItalian : nameEnglish;
    return wanted.trimmed().isEmpty() ? (italian ? nameEnglish : nameItalian) : wanted;
}

bool WineListSection::gathers(const QString& type) const
{
    const QString wanted = cleaned(type);
    // Both sides are trimmed before they are compared, so blanks around a type on a card or in the
    // settings make no difference.
    for (const QString& t : types)
        if (db::compareText(cleaned(t), wanted) == 0)
            return true;
    return false;
}

WineListSettings WineListSettings::defaults()
{
    WineListSettings s;
    // The order counts twice: it is the order of the list, and sectionOf() gives a type to the
    // first section that gathers it.
    s.sections = {
        section("Bollicine", "Sparkling wines",
                {"Spumante", "Spumanti", "Bollicine", "Frizzante", "Frizzanti", "Metodo classico", "Champagne",
                 "Prosecco", "Franciacorta", "Cava", "Crémant", "Sparkling", "Sparkling wine", "Semi-sparkling"}),
        section("Vini bianchi", "White wines",
                {"Bianco", "Bianchi", "Bianco fermo", "Vino bianco", "White", "White wine", "Still white"}),
        section("Vini rosati", "Rosé wines",
                {"Rosato", "Rosati", "Rosato fermo", "Vino rosato", "Cerasuolo", "Chiaretto", "Rosé", "Rose", "Rosè",
                 "Rosé wine", "Rose wine"}),
        section("Vini rossi", "Red wines",
                {"Rosso", "Rossi", "Rosso fermo", "Vino rosso", "Red", "Red wine", "Still red"}),
        section("Vini dolci", "Sweet wines",
                {"Dolce", "Dolci", "Vino dolce", "Passito", "Passiti", "Vendemmia tardiva", "Muffato", "Vin santo",
                 "Vinsanto", "Dessert", "Dessert wine", "Sweet", "Sweet wine", "Late harvest"}),
        section("Vini fortificati", "Fortified wines",
                {"Fortificato", "Fortificati", "Liquoroso", "Liquorosi", "Vino liquoroso", "Marsala", "Porto", "Port",
                 "Sherry", "Madeira", "Fortified", "Fortified wine"}),
    };
    s.currency = QStringLiteral("€");
    s.address = QStringLiteral("127.0.0.1:8080");
    return s;
}

bool WineListSettings::splitAddress(const QString& text, QString* host, quint16* port)
{
    const QString t = text.trimmed();
    // The last colon, since an IPv6 address has colons of its own: "[::1]:8080" splits into
    // "[::1]" and "8080", and the brackets then come off.
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    QString h = colon < 0 ? QString() : t.left(colon).trimmed();
    const QString p = colon < 0 ? t : t.mid(colon + 1).trimmed();
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    else if (h.contains(QLatin1Char(':')) || h.contains(QLatin1Char('[')) || h.contains(QLatin1Char(']')))
        return false; // an IPv6 address goes in brackets
    bool ok = false;
    const uint number = p.toUInt(&ok);
    // A port alone, "8080", is accepted, but ":8080" is not: once there is a colon, a host must
    // stand before it. Port 0 and ports above 65535 are refused.
    if (!ok || number == 0 || number > 65535 || (colon >= 0 && h.isEmpty()) || h.contains(QLatin1Char(' ')))
        return false;
    // The results are written only once the whole text has passed, and either pointer may be null
    // when the caller wants just the check.
    if (host)
        *host = h.isEmpty() ? QStringLiteral("127.0.0.1") : h;
    if (port)
        *port = quint16(number);
    return true;
}

int WineListSettings::sectionOf(const QString& type) const
{
    for (int i = 0; i < sections.size(); ++i)
        if (sections.at(i).gathers(type))
            return i;
    return -1;
}

double WineListSettings::rounded(double price) const
{
    // In cents, so that a price half way between two steps goes up as the
    // guest expects, whatever binary fraction it is stored as.
    const qint64 step = std::llround(rounding * 100);
    // A step of 0 means no rounding, and the price goes back untouched, not even brought to whole
    // cents.
    if (step <= 0)
        return price;
    const qint64 cents = std::llround(price * 100);
    const qint64 sign = cents < 0 ? -1 : 1;
    // With a rounding of 0.50 the step is 50: 12.25 gives (1225 + 25) / 50 = 25 steps, so 12.50,
    // while 12.24 gives 1249 / 50 = 24 steps, so 12.00. The sign is set aside because integer
    // division cuts towards zero; -12.25 thus mirrors to -12.50.
    return double(sign * ((std::llabs(cents) + step / 2) / step) * step) / 100.0;
}

QString WineListSettings::priceText(double price, const QLocale& locale) const
{
    // Decimals are dropped only when prices round to 1.00, where they could be nothing but zeros.
    const bool wholeUnits = std::llround(rounding * 100) == 100;
    const QString number = locale.toString(rounded(price), 'f', wholeUnits ? 0 : 2);
    if (currency.trimmed().isEmpty())
        return number;
    const QChar space(0x00A0); // the symbol stays on the line of its price
    return currencyAfter ? number + space + currency.trimmed() : currency.trimmed() + space + number;
}

WineListSettings loadWineListSettings(db::Database& database)
{
    const QString table = QLatin1String(kWineListTable);
    // No columns is taken to mean that the table does not exist, and querying it would fail.
    if (database.engine().columns(table).isEmpty())
        return WineListSettings::defaults();
    WineListSettings s;
    {
        db::Statement st(database, QStringLiteral(R"(SELECT "Valuta", "Posizione_Valuta", "Arrotondamento", )"
                                                  R"("Indirizzo" FROM "CartaVini")"));
        // Without this row the stored sections are not read either: the defaults apply as a whole.
        if (!st.step())
            return WineListSettings::defaults();
        s.currency = st.text(0);
        // "D" puts the currency after the price; any other value, the "P" written by
        // storeWineListSettings() included, puts it before.
        s.currencyAfter = st.text(1).trimmed().compare(QLatin1String("D"), Qt::CaseInsensitive) == 0;
        s.rounding = st.isNull(2) ? 0 : st.real(2);
        s.address = st.text(3);
    }
    db::Statement st(database, QStringLiteral(R"(SELECT "Nome_it", "Nome_en", "Tipologie" FROM "SezioniCarta" )"
                                              R"(ORDER BY "Ordine", "ID")"));
    // Once the settings row exists, an empty section table means a list without sections, not the
    // default ones.
    while (st.step()) {
        WineListSection section{st.text(0), st.text(1), {}};
        for (const QString& type : st.text(2).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!cleaned(type).isEmpty())
                section.types << cleaned(type);
        s.sections << section;
    }
    return s;
}

void storeWineListSettings(db::Database& database, const WineListSettings& s)
{
    // All checks come before the transaction, so a refused value leaves the stored settings as
    // they were.
    requireWidth(s.currency, WineListSettings::kCurrencyWidth);
    requireWidth(s.address, WineListSettings::kAddressWidth);
    if (!WineListSettings::splitAddress(s.address, nullptr, nullptr))
        throw AppError(UserText("[ERR_CARTA_INDIRIZZO]",
                                "The page's address %1 is not a port (8080) or an address and a port "
                                "(0.0.0.0:8080): nothing has been stored",
                                {s.address}));
    // The comparison is exact, so the caller should take the value from kRoundings rather than
    // calculate it.
    if (std::none_of(std::begin(WineListSettings::kRoundings), std::end(WineListSettings::kRoundings),
                     [&s](double r) { return r == s.rounding; }))
        throw AppError(UserText("[ERR_CARTA_ARROTONDAMENTO]", "Prices round to none, 0.10, 0.50 or 1.00 only"));
    for (const WineListSection& section : s.sections) {
        // One title is enough, because name() uses it for both languages.
        if (section.nameItalian.trimmed().isEmpty() && section.nameEnglish.trimmed().isEmpty())
            throw AppError(UserText("[ERR_CARTA_SEZIONE_SENZA_TITOLO]",
                                    "Every section of the wine list needs a title: nothing has been stored"));
        requireWidth(section.nameItalian, WineListSettings::kNameWidth);
        requireWidth(section.nameEnglish, WineListSettings::kNameWidth);
        // Measured as it is stored, line breaks included: three types of five letters take 17
        // characters.
        requireWidth(section.types.join(QLatin1Char('\n')), WineListSettings::kTypesWidth);
    }
    db::Transaction transaction(database);
    // Deleted and inserted anew, so that the table holds a single row, the one loading reads.
    database.execute(QStringLiteral(R"(DELETE FROM "CartaVini")"));
    database.execute(QStringLiteral(R"(INSERT INTO "CartaVini" ("Valuta", "Posizione_Valuta", "Arrotondamento", )"
                                    R"("Indirizzo") VALUES (?, ?, ?, ?))"),
                     {s.currency, s.currencyAfter ? QStringLiteral("D") : QStringLiteral("P"), s.rounding, s.address});
    database.execute(QStringLiteral(R"(DELETE FROM "SezioniCarta")"));
    // "Ordine" runs from 1 in the order of the list, and loading sorts by it, which preserves the
    // precedence sectionOf() depends on.
    for (int i = 0; i < s.sections.size(); ++i) {
        const WineListSection& section = s.sections.at(i);
        database.execute(QStringLiteral(R"(INSERT INTO "SezioniCarta" ("Ordine", "Nome_it", "Nome_en", "Tipologie") )"
                                        R"(VALUES (?, ?, ?, ?))"),
                         {i + 1, section.nameItalian, section.nameEnglish, section.types.join(QLatin1Char('\n'))});
    }
    transaction.commit();
    // Announced only after the commit, when the new settings are in place.
    database.noteWrite(QLatin1String(kWineListTable));
    database.noteWrite(QLatin1String(kWineListSectionTable));
}

}
