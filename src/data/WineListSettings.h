#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db {
class Database;
}

namespace data {

// One section of the wine list: its title in each shipped language and the
// card types (Tipologia values) it gathers, compared as the cellar orders
// texts (letter case aside) and without the blanks around them.
struct WineListSection {
    QString nameItalian;
    QString nameEnglish;
    QStringList types;

    // The title for a language code ("it", "en"); another language, or a
    // title left empty, takes the other one.
    QString name(const QString& languageCode) const;
    bool gathers(const QString& type) const;
    bool operator==(const WineListSection&) const = default;
};

// How the guests' wine list is made, kept in the cellar (tables "CartaVini"
// and "SezioniCarta"): its sections in order, the currency and the rounding
// of the prices printed, and the address its web page listens on.
struct WineListSettings {
    QVector<WineListSection> sections;
    QString currency;
    bool currencyAfter = false; // "12,50 €" rather than "€ 12,50"
    double rounding = 0;        // to the nearest multiple of this; 0 keeps the price
    QString address;            // "[ADDRESS:]PORT", the address 127.0.0.1 when none is given

    static constexpr double kRoundings[] = {0, 0.10, 0.50, 1.00};
    static constexpr int kCurrencyWidth = 5;
    static constexpr int kNameWidth = 50;
    static constexpr int kTypesWidth = 255;
    static constexpr int kAddressWidth = 60;

    // Sparkling, white, rosé, red, sweet and fortified wines, each gathering
    // the usual Italian and English names of its type; euros before the price,
    // no rounding, the page on 127.0.0.1:8080.
    static WineListSettings defaults();

    // "[ADDRESS:]PORT" ("8080", "0.0.0.0:8080", "[::]:8080") split into its
    // host (127.0.0.1 when none is given) and port; false when it is not of
    // that form or the port is not 1 to 65535.
    static bool splitAddress(const QString& text, QString* host, quint16* port);

    // The position of the section that gathers `type`, or -1.
    int sectionOf(const QString& type) const;
    double rounded(double price) const;
    // The price as guests read it: rounded, in the locale's digits, the
    // currency on its side; whole units when prices round to them.
    QString priceText(double price, const QLocale& locale) const;
    bool operator==(const WineListSettings&) const = default;
};

// The settings kept in the cellar; the defaults while none were ever stored.
WineListSettings loadWineListSettings(db::Database& database);
// Replaces the stored settings in one transaction; a value too long for its
// column is refused with a message naming it, and nothing is stored.
void storeWineListSettings(db::Database& database, const WineListSettings& settings);

// The tables the settings are kept in, for the upgrade of an older cellar.
inline constexpr const char* kWineListTable = "CartaVini";
inline constexpr const char* kWineListSectionTable = "SezioniCarta";

}
