/*
 * Moves an old catalogue onto the shipped printouts in two passes that share m_result. convertRows
 * starts the result afresh, judges each row of "Stampe" by the template found on disk, then
 * appends the shipped printouts that no row stood for. convertFiles renames the template files and
 * adds to the same result, so it has to come second: run first, it would lose its entries to the
 * reset, and rows on a Windows template would look as if their file were missing. summary only
 * reads what both have gathered.
 */
#include "data/CatalogueConversion.h"

#include "core/FileNames.h"
#include "core/WindowsTemplate.h"
#include "data/CommaText.h"
#include "db/Database.h"
#include "db/Engine.h"
#include "db/Statement.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

namespace {

using Shipped = DataDirectorySetup::Catalogue;

// Names the Windows program gave to printouts that we ship under others.
struct FormerName {
    // Compared exactly, case included, with a shipped printout's Tracciato; the stem and the
    // caption are matched against old rows without regard to case.
    const char* shippedFile;
    const char* stem;
    const char* caption;
};
const FormerName kFormerNames[] = {
    {"cartavini.frf", "carta", "[STAMPA_CARTA]"},
};

// The sort key column holds one character: sort order IDs above 9 cannot be named.
constexpr qint64 kLastNamedSortOrder = 9;

struct OldRow {
    qint64 id = 0;
    QString caption;
    QString file;
};

// Ours is any existing file that WindowsTemplate does not recognise, so a template the user drew
// counts too.
enum class TemplateState { Ours, Windows, Missing };

// What tells a printout by its file: the name without folder or extension.
QString stemOf(const QString& file)
{
    // Either slash separates folders: "C:\Stampe\giornale.FRF" gives "giornale.FRF" here and
    // "giornale" below. Any other extension stays part of the name.
    QString name = file.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    if (name.endsWith(QLatin1String(".frf"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// Two empty names are not the same name, so a row without a file or caption matches nothing by it.
bool sameName(const QString& a, const QString& b) { return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0; }

bool isToken(const QString& caption)
{
    const QString c = caption.trimmed();
    return c.startsWith(QLatin1Char('[')) && c.endsWith(QLatin1Char(']'));
}

// A shipped printout's names by file (stems) or by caption: its own and
// those the Windows program gave it.
QStringList namesOf(const DataDirectorySetup::Printout& p, bool byFile)
{
    // For "cartavini.frf" by file this gives "cartavini" and "carta".
    QStringList names{byFile ? stemOf(p.tracciato) : p.stampa};
    for (const FormerName& f : kFormerNames)
        if (p.tracciato == QLatin1String(f.shippedFile))
            names << QLatin1String(byFile ? f.stem : f.caption);
    return names;
}

// The shipped printout a row of the old catalogue stands for: by its file
// first, then by its caption; -1 when none.
int matchingPrintout(const Shipped& shipped, const OldRow& row)
{
    // All printouts are tried by file before any is tried by caption, so a file match on the last
    // printout beats a caption match on the first.
    for (const bool byFile : {true, false}) {
        const QString name = byFile ? stemOf(row.file) : row.caption.trimmed();
        for (int i = 0; i < shipped.printouts.size(); ++i)
            for (const QString& shippedName : namesOf(shipped.printouts.at(i), byFile))
                if (sameName(name, shippedName))
                    return i;
    }
    return -1;
}

TemplateState stateOf(const QString& dataDir, const QString& file)
{
    if (file.trimmed().isEmpty())
        return TemplateState::Missing;
    // An empty path from inside, like a path that names a folder, counts as missing.
    const QString path = FileNames::inside(dataDir, withTemplateExtension(file));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return TemplateState::Missing;
    return WindowsTemplate::isOne(path) ? TemplateState::Windows : TemplateState::Ours;
}

QVector<OldRow> oldRows(db::Database& database)
{
    db::Statement st(database, QStringLiteral("SELECT \"ID\", \"Stampa\", \"Tracciato\" FROM \"Stampe\" "
                                              "ORDER BY \"Ordine\", \"ID\""));
    QVector<OldRow> rows;
    // The rows are copied out in full, so the caller can update "Stampe" while going through them.
    while (st.step())
        rows.append({st.integer(0), st.text(1), st.text(2)});
    return rows;
}

qint64 largest(db::Database& database, const char* table, const char* column)
{
    // Table and column names cannot be bound as parameters, so they are put into the text; pass
    // only literals.
    db::Statement st(database,
                     QStringLiteral("SELECT MAX(\"%1\") FROM \"%2\"").arg(QLatin1String(column), QLatin1String(table)));
    return st.step() ? st.integer(0) : 0;
}

QStringList keysOf(const QString& commaText)
{
    // Case is ignored, but the order of the keys still counts.
    QStringList keys = splitCommaText(commaText);
    for (QString& k : keys)
        k = k.toCaseFolded();
    return keys;
}

// The sort key of a shipped printout ("*", "G" or the ID of a shipped sort
// order) as the converted catalogue names it: the old sort order with the
// same keys, or the shipped one appended.
QString sortOrderFor(db::Database& database, const Shipped& shipped, const QString& sorting, QStringList* added)
{
    bool whole = false;
    // "*" and "G" do not parse as numbers and go back unchanged.
    const qint64 shippedId = sorting.toLongLong(&whole);
    if (!whole)
        return sorting;
    const auto order = std::find_if(shipped.sortOrders.begin(), shipped.sortOrders.end(),
                                    [&](const DataDirectorySetup::SortOrder& o) { return o.id == shippedId; });
    if (order == shipped.sortOrders.end())
        return QStringLiteral("*");
    const QStringList keys = keysOf(order->ordine);
    {
        // The block ends this statement before the INSERT below. An order appended for an earlier
        // printout is found here, so two printouts sharing one add it once.
        db::Statement st(database, QStringLiteral("SELECT \"ID\", \"Ordine\" FROM \"Indici\" ORDER BY \"ID\""));
        while (st.step())
            if (keysOf(st.text(1)) == keys && st.integer(0) >= 1 && st.integer(0) <= kLastNamedSortOrder)
                return QString::number(st.integer(0));
    }
    // With 6 as the largest ID the new order gets 7; with 9 it would get 10, so nothing is
    // inserted and the key becomes "*".
    const qint64 id = largest(database, "Indici", "ID") + 1;
    if (id > kLastNamedSortOrder)
        return QStringLiteral("*"); // the user picks the order instead
    // The ID is the key the catalogue names the sort order by.
    database.execute(QStringLiteral("INSERT INTO \"Indici\" (\"ID\", \"Indice\", \"Ordine\") VALUES (?, ?, ?)"),
                     {id, order->indice, order->ordine});
    // The row was written with an explicit ID, which the table's own counter has to take into
    // account.
    database.engine().counterPastIds(QStringLiteral("Indici"), QStringLiteral("ID"));
    *added << order->indice;
    return QString::number(id);
}

// A kept Windows template, "carta.old.frf" or "carta.old_2.frf": never renamed again.
bool isKeptName(const QFileInfo& file)
{
    // The base name loses only its last extension: "carta.old_2.frf" is tested as "carta.old_2"
    // and matches, "carta.old.bak.frf" does not.
    static const QRegularExpression kept(QStringLiteral("\\.old(_\\d+)?$"), QRegularExpression::CaseInsensitiveOption);
    return kept.match(file.completeBaseName()).hasMatch();
}

}

CatalogueConversion::CatalogueConversion(DataDirectorySetup setup) : m_setup(std::move(setup)) {}

void CatalogueConversion::convertRows(db::Database& database, const QString& dataDir)
{
    m_result = {};
    const Shipped shipped = m_setup.shippedCatalogue();
    QVector<bool> offered(shipped.printouts.size(), false);
    for (const OldRow& row : oldRows(database)) {
        const int match = matchingPrintout(shipped, row);
        // Marked before the template is looked at: a row that stays as it is still stands for its
        // printout, which must not be appended again.
        if (match >= 0)
            offered[match] = true;
        const TemplateState state = stateOf(dataDir, row.file);
        if (state == TemplateState::Ours)
            continue;
        // With no printout to point to, the row keeps its file. Only a Windows template is
        // reported; a missing one is passed over.
        if (match < 0) {
            if (state == TemplateState::Windows)
                m_result.toRedraw.append({row.caption, row.file, {}});
            continue;
        }
        const auto& printout = shipped.printouts.at(match);
        // A token of the Windows program's own is not in our language files;
        // the printout is ours now and takes our caption. The user's own words stay.
        const QString caption = isToken(row.caption) ? printout.stampa : row.caption;
        // The names are compared with case, so "Giornale.FRF" is still rewritten to
        // "giornale.frf". A Windows template under the shipped name goes on to be reported, with
        // the same name before and after.
        if (printout.tracciato == row.file && caption == row.caption && state == TemplateState::Missing)
            continue; // the shipped file is about to be added under that very name
        database.execute(QStringLiteral("UPDATE \"Stampe\" SET \"Tracciato\" = ?, \"Stampa\" = ? WHERE \"ID\" = ?"),
                         {printout.tracciato, caption, row.id});
        m_result.pointed.append({caption, row.file, printout.tracciato});
    }

    // New rows follow the highest position in use: after 12 come 13 and 14.
    qint64 position = largest(database, "Stampe", "Ordine");
    for (int i = 0; i < shipped.printouts.size(); ++i) {
        if (offered.at(i))
            continue;
        const auto& printout = shipped.printouts.at(i);
        // sortOrderFor may itself insert into "Indici"; as an argument it finishes before this
        // INSERT runs.
        database.execute(
            QStringLiteral("INSERT INTO \"Stampe\" (\"Stampa\", \"Ordine\", \"Tracciato\", \"Ordinamento\", "
                           "\"Selezione\") VALUES (?, ?, ?, ?, ?)"),
            {printout.stampa, ++position, printout.tracciato,
             sortOrderFor(database, shipped, printout.ordinamento, &m_result.addedSortOrders), printout.selezione});
        m_result.added << printout.stampa;
    }
}

void CatalogueConversion::convertFiles(const QString& dataDir)
{
    // The list is taken once, before any renaming, and does not go into subfolders.
    for (const QFileInfo& file : QDir(dataDir).entryInfoList(QDir::Files, QDir::Name)) {
        // Skipping names already kept lets the conversion run again without renaming them a second
        // time.
        if (file.suffix().compare(QLatin1String("frf"), Qt::CaseInsensitive) != 0 || isKeptName(file)
            || !WindowsTemplate::isOne(file.filePath()))
            continue;
        // A name already taken moves on to the next attempt, up to 1000; any other error gives up
        // on this file alone and the loop goes on to the next.
        for (int attempt = 1;; ++attempt) {
            const QString kept = WindowsTemplate::keptName(file.filePath(), attempt);
            if (FileNames::renameWithoutReplacing(file.filePath(), kept)) {
                m_result.keptFiles.append({{}, file.fileName(), QFileInfo(kept).fileName()});
                break;
            }
            // errno still belongs to the rename above, so no call may come between the two.
            if (errno != EEXIST || attempt == 1000) {
                m_result.notRenamed.append({{}, file.fileName(), QFileInfo(kept).fileName()});
                break;
            }
        }
    }
}

QStringList CatalogueConversion::summary(const std::function<QString(const QString&)>& translate) const
{
    QStringList lines;
    const auto section = [&](const char* heading, const QStringList& items) {
        if (items.isEmpty())
            return;
        // The empty string is the blank line before the heading, so the first section starts with
        // one too.
        lines << QString() << translate(QLatin1String(heading));
        for (const QString& item : items)
            lines << QStringLiteral("  ") + item;
    };
    const auto changes = [](const QVector<Change>& list, const std::function<QString(const Change&)>& line) {
        QStringList items;
        for (const Change& c : list)
            items << line(c);
        return items;
    };
    const auto captions = [&](const QStringList& list) {
        QStringList items;
        for (const QString& c : list)
            items << translate(c);
        return items;
    };
    const QString arrow = QStringLiteral(" \u2192 ");
    const auto renamed = [&](const Change& c) { return c.from + arrow + c.to; };
    // A line reads like "Carta: carta.frf → cartavini.frf".
    section("[ACCESS_STAMPE_COLLEGATE]", changes(m_result.pointed, [&](const Change& c) {
                return translate(c.printout) + QStringLiteral(": ") + renamed(c);
            }));
    section("[ACCESS_STAMPE_AGGIUNTE]", captions(m_result.added));
    section("[ACCESS_ORDINI_AGGIUNTI]", captions(m_result.addedSortOrders));
    section("[ACCESS_MODELLI_CONSERVATI]", changes(m_result.keptFiles, renamed));
    // Only the old file is shown, since `to` is empty for these rows.
    section("[ACCESS_DA_RIDISEGNARE]", changes(m_result.toRedraw, [&](const Change& c) {
                return translate(c.printout) + QStringLiteral(": ") + c.from;
            }));
    section("[ACCESS_NON_RINOMINATI]", changes(m_result.notRenamed, renamed));
    return lines;
}
