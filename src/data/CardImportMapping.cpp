/*
 * Proposes which card column each column of a CSV file fills, going by the header names alone.
 * Header names, built-in aliases and translated captions all pass through normalisedHeaderName(),
 * so they meet in one spelling and can be looked up in a hash. guessCardMapping() does the
 * matching, with captions taking precedence over aliases, and treats country columns in a second
 * pass. The list of targets comes from kCardCaptions plus two targets of the import's own, and
 * CardImport::store() builds its column list from it.
 */
#include "data/CardImportMapping.h"

#include "data/CardColumns.h"

#include <QSet>

namespace data {
namespace {

// One target with the spellings that lead to it. Case, spaces, punctuation and accents make no
// difference, so "prezzo acq" also covers "Prezzo_Acq".
struct Aliases {
    const char* target;
    std::initializer_list<const char*> names;
};

// The headers other programs, spreadsheets and people write for each field.
const std::initializer_list<Aliases> kAliases = {
    {"Codice",
     {"codice", "code", "cod", "sku", "articolo", "codice articolo", "item code", "product code", "barcode", "ean"}},
    {"Descrizione",
     {"descrizione", "wine", "wine name", "name", "nome", "vino", "nome vino", "description", "label", "etichetta"}},
    {"Composizione",
     {"composizione", "vitigno", "vitigni", "varietal", "variety", "grape", "grapes", "uvaggio", "master varietal",
      "blend"}},
    {"Anno", {"anno", "vintage", "year", "annata", "millesimo"}},
    {"Gradi", {"gradi", "alcohol", "alcool", "abv", "gradazione", "alc"}},
    {"Produttore", {"produttore", "producer", "winery", "cantina", "maker", "azienda", "domaine"}},
    {"Fornitore", {"fornitore", "supplier", "vendor", "merchant", "store", "purchased from", "acquistato da"}},
    {"Zona", {"zona", "zone", "subregion", "sub region", "appellation", "denominazione", "area"}},
    {"Regione", {"regione", "region"}},
    {"Gruppo", {"gruppo", "group", "category", "categoria"}},
    {"Tipologia", {"tipologia", "type", "tipo", "color", "colour", "colore", "wine type"}},
    {"Capacita", {"capacita", "contenitore", "size", "bottle size", "formato", "bottle", "format", "volume"}},
    {"Collocazione",
     {"collocazione", "posizione", "location", "bin", "location bin", "position", "cellar location", "ubicazione",
      "scaffale"}},
    {"Quantita",
     {"quantita", "quantity", "qty", "stock", "giacenza", "bottles", "bottiglie", "count", "in stock", "inventory",
      "pezzi"}},
    {"Prezzo_Acq",
     {"prezzo acquisto", "prezzo acq", "purchase price", "price", "cost", "costo", "prezzo", "buy price"}},
    {"Ricarico", {"ricarico", "markup", "markup factor"}},
    {"Prezzo_Ven",
     {"prezzo vendita", "prezzo ven", "selling price", "sale price", "list price", "retail price", "sales price"}},
    {"Prezzo_Bic", {"bicchiere", "prezzo bicchiere", "price per glass", "glass price", "by the glass", "calice"}},
    {"Incarta", {"incarta", "carta vini", "wine list", "on wine list", "on the wine list"}},
    {"Ultimo_carico", {"ultimo carico", "last load", "last movement", "data carico", "purchase date"}},
    {"Scadenza",
     {"scadenza", "due date", "end drinking", "drink by", "end consume", "drink until", "bere entro", "end"}},
    {"Scorta", {"scorta", "sottoscorta", "reorder level", "minimum stock", "scorta minima", "min stock", "reorder"}},
    {"Degustazione", {"degustazione", "tasting notes", "tasting", "note di degustazione"}},
    {"Punti1", {"punti1", "punti 1", "score", "rating", "points", "punteggio", "punti"}},
    {"Punti2", {"punti2", "punti 2", "score 2", "rating 2"}},
    {"Punti3", {"punti3", "punti 3", "score 3", "rating 3"}},
    {"Note", {"note", "notes", "annotazioni", "comments", "commenti", "remarks", "memo"}},
    {kStockValueTarget, {"valore", "value", "stock value", "total value"}},
};

// A country groups a foreign cellar's new cards best, unless the file has a
// group; the cards the cellar has keep theirs.
const std::initializer_list<const char*> kCountry = {"country", "nazione", "paese", "stato"};

// A later insert replaces an earlier one, so a spelling listed under two targets would go to the
// later of them; keep each under a single target.
QHash<QString, QString> builtInNames()
{
    QHash<QString, QString> names;
    for (const Aliases& a : kAliases)
        for (const char* name : a.names)
            names.insert(normalisedHeaderName(QString::fromUtf8(name)), QString::fromUtf8(a.target));
    return names;
}

}

const QStringList& cardImportTargets()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. The 27 card columns come first, in the order of kCardCaptions, then the two
    // extra targets.
    static const QStringList targets = [] {
        QStringList list;
        for (const ColumnCaption& c : kCardCaptions)
            list << QString::fromUtf8(c.column);
        list << QString::fromUtf8(kStockValueTarget) << QString::fromUtf8(kNewCardGroupTarget);
        return list;
    }();
    return targets;
}

QString cardImportCaption(const QString& target)
{
    for (const ColumnCaption& c : kCardCaptions)
        if (target == QLatin1String(c.column))
            return QString::fromUtf8(c.token);
    if (target == QLatin1String(kStockValueTarget))
        return QStringLiteral("[CSV_VALORE]");
    if (target == QLatin1String(kNewCardGroupTarget))
        return QStringLiteral("[CSV_GRUPPO_NUOVE]");
    // A target that is not in the list has no caption and gives a null string.
    return {};
}

// Gathers the captions of all languages given under their target, so a file with headers in one
// language is recognised while the program runs in another.
HeaderNames captionHeaderNames(const QList<UserText::Translate>& languages)
{
    HeaderNames names;
    for (const QString& target : cardImportTargets()) {
        QStringList tokens{cardImportCaption(target)};
        if (target == QLatin1String("Quantita"))
            tokens << QStringLiteral("[GIACENZA]"); // the card's own caption
        for (const UserText::Translate& translate : languages)
            for (const QString& token : std::as_const(tokens)) {
                const QString text = translate(token);
                // A text that is empty or equal to its token is no translation; kept, it would
                // make the bare token count as a header name.
                if (!text.isEmpty() && text != token)
                    names[target] << text;
            }
    }
    return names;
}

QString normalisedHeaderName(const QString& name)
{
    // Decomposing comes first: it splits "à" into "a" and a separate accent mark, which the loop
    // then drops, so "Capacità" becomes "capacita". Left whole, "à" would pass as a letter and the
    // alias would not match.
    const QString decomposed = name.normalized(QString::NormalizationForm_D).toLower();
    QString plain;
    plain.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.isLetterOrNumber() && c.category() != QChar::Mark_NonSpacing)
            plain += c;
    // A name without letters or digits, such as "#", ends up empty.
    return plain;
}

// Returns one entry per header column, in the same order, as CardImport::plan() pairs the two
// lists by index.
QStringList guessCardMapping(const QStringList& header, const HeaderNames& extra)
{
    // The captions given come first: they are this program's own headers.
    QHash<QString, QString> byName;
    for (auto it = extra.begin(); it != extra.end(); ++it)
        for (const QString& name : it.value())
            byName.insert(normalisedHeaderName(name), it.key());
    const QHash<QString, QString> builtIn = builtInNames();
    for (auto it = builtIn.begin(); it != builtIn.end(); ++it)
        if (!byName.contains(it.key()))
            byName.insert(it.key(), it.value());

    QStringList mapping;
    QSet<QString> taken;
    for (const QString& name : header) {
        const QString target = byName.value(normalisedHeaderName(name));
        // The first column of a target gets it and later ones stay empty: "Price", "Cost" gives
        // "Prezzo_Acq" and "".
        if (target.isEmpty() || taken.contains(target)) {
            mapping << QString();
            continue;
        }
        mapping << target;
        taken.insert(target);
    }
    // Needs the finished first pass, because a group column may stand after the country. Only
    // columns still without a target are considered.
    if (!taken.contains(QStringLiteral("Gruppo")))
        for (int i = 0; i < header.size(); ++i)
            if (mapping.at(i).isEmpty())
                for (const char* country : kCountry)
                    if (normalisedHeaderName(header.at(i)) == QLatin1String(country)) {
                        mapping[i] = QString::fromUtf8(kNewCardGroupTarget);
                        // Returning at the first match keeps the target to one column.
                        return mapping;
                    }
    return mapping;
}

}
