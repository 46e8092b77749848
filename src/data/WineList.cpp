/*
 * Reads from the cards what the guests' wine list shows and arranges it under titles, writing
 * nothing. winesOnTheList() returns the wines in no set order; arrangeWineList() gives each a
 * section rank, sorts by it and then cuts the sorted row into parts in one pass, which works only
 * because wines of one section have become neighbours.
 */
#include "data/WineList.h"

#include "data/LookupList.h"
#include "db/Collation.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QHash>
#include <algorithm>
#include <climits>

namespace data {

QVector<WineListWine> winesOnTheList(db::Database& database)
{
    db::Statement st(database, QStringLiteral(R"(SELECT "ID", "Descrizione", "Produttore", "Regione", "Zona", )"
                                              R"("Composizione", "Anno", "Capacita", "Tipologia", "Prezzo_Ven", )"
                                              R"("Prezzo_Bic" FROM "Schede" WHERE "Incarta" = ? AND "Quantita" > 0)"));
    // Parameters are numbered from 1, the columns read below from 0. A card whose quantity is NULL
    // fails the comparison and is left out.
    st.bind(1, true);
    QVector<WineListWine> wines;
    while (st.step()) {
        WineListWine w;
        w.id = st.integer(0);
        w.name = st.text(1);
        w.producer = st.text(2);
        w.region = st.text(3);
        w.zone = st.text(4);
        w.grapes = st.text(5);
        w.vintage = st.text(6);
        w.size = st.text(7);
        w.type = st.text(8);
        w.bottlePrice = st.isNull(9) ? 0 : st.real(9);
        w.glassPrice = st.isNull(10) ? 0 : st.real(10);
        wines << w;
    }
    return wines;
}

QString cellarOwner(db::Database& database)
{
    db::Statement st(database, QStringLiteral(R"(SELECT "Utente" FROM "Configurazione")"));
    // Without a configuration row the name is empty.
    return st.step() ? st.text(0) : QString();
}

QStringList cardTypesInUse(db::Database& database)
{
    db::Statement st(database, distinctValuesSql(QStringLiteral("Schede"), QStringLiteral("Tipologia")));
    QStringList types;
    while (st.step())
        if (!st.text(0).trimmed().isEmpty())
            types << st.text(0).trimmed();
    return types;
}

QVector<WineListPart> arrangeWineList(QVector<WineListWine> wines, const WineListSettings& settings,
                                      const QString& languageCode, const QString& untypedTitle)
{
    const int sectionCount = int(settings.sections.size());
    struct Placed {
        int section; // a section of the settings, then one per type no section gathers, then no type
        QString type;
    };
    // Keyed by id, so the ids must be unique. Every wine is entered before the sort, and the
    // lookups in the comparison therefore never insert, which could move the entries it holds
    // references to.
    QHash<qint64, Placed> place;
    for (const WineListWine& w : std::as_const(wines)) {
        const QString type = w.type.trimmed();
        const int section = type.isEmpty() ? INT_MAX : settings.sectionOf(type);
        // With six sections the ranks are 0 to 5 for those, 6 for every type that none gathers,
        // and INT_MAX for no type.
        place.insert(w.id, {section < 0 ? sectionCount : section, type});
    }
    std::stable_sort(wines.begin(), wines.end(), [&](const WineListWine& a, const WineListWine& b) {
        const Placed &pa = place[a.id], &pb = place[b.id];
        if (pa.section != pb.section)
            return pa.section < pb.section;
        // Types are compared only in the rank that ungathered types share. Inside a section of the
        // settings, wines of different types mix by name.
        if (pa.section == sectionCount)
            if (const int byType = db::compareText(pa.type, pb.type))
                return byType < 0;
        if (const int byName = db::compareText(a.name, b.name))
            return byName < 0;
        if (const int byVintage = db::compareText(a.vintage, b.vintage))
            return byVintage < 0;
        return a.id < b.id;
    });
    QVector<WineListPart> parts;
    for (const WineListWine& w : std::as_const(wines)) {
        const Placed& p = place[w.id];
        QString title;
        if (p.section < sectionCount)
            title = settings.sections.at(p.section).name(languageCode);
        else if (p.section == sectionCount)
            title = p.type;
        else
            title = untypedTitle;
        // The rank alone does not separate two ungathered types, so their titles are compared as
        // well, with the same comparison as in the sort. Spellings it holds equal share one part,
        // titled as its first wine has it.
        const bool sameSection = !parts.isEmpty() && place[parts.last().wines.first().id].section == p.section
                                 && (p.section != sectionCount || db::compareText(parts.last().title, title) == 0);
        if (!sameSection)
            parts.append({title, {}});
        parts.last().wines << w;
    }
    return parts;
}

}
