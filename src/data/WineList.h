#pragma once
#include "data/WineListSettings.h"

#include <QString>
#include <QVector>

namespace db {
class Database;
}

namespace data {

// A wine as the guests' list shows it: what the card says of it for guests,
// never its purchase price, stock, supplier or notes.
struct WineListWine {
    qint64 id = 0;
    QString name;
    QString producer;
    QString region;
    QString zone;
    QString grapes;
    QString vintage;
    QString size;
    QString type;
    double bottlePrice = 0; // as stored; 0 for none
    double glassPrice = 0;
    bool operator==(const WineListWine&) const = default;
};

struct WineListPart {
    QString title;
    QVector<WineListWine> wines;
};

// The cards on the wine list with stock above zero, read from the cellar.
QVector<WineListWine> winesOnTheList(db::Database& database);

// The owner's name of the configuration row, as the list's heading names it.
QString cellarOwner(db::Database& database);

// The card types in use, each once, in the cellar's text order.
QStringList cardTypesInUse(db::Database& database);

// The wines in the sections of the settings, in their order, each section
// in the order of the wines' names (then vintages); a section that gathers
// none of them is left out. A type no section gathers makes a section of its
// own, named by the type, after them (in the order of the types), and wines
// of no type come last, under `untypedTitle`.
QVector<WineListPart> arrangeWineList(QVector<WineListWine> wines, const WineListSettings& settings,
                                      const QString& languageCode, const QString& untypedTitle);

}
