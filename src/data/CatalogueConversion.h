#pragma once
#include "data/AccessImport.h"
#include "data/DataDirectorySetup.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

// The print catalogue of a cellar converted from the Windows program names
// that program's template files: under other names ("carta" for our
// "cartavini.frf"), in other cases ("giornale.FRF"), in a format this engine
// cannot read, or not there at all; and it lacks the printouts added since.
// The conversion
// - points each row whose template is missing or the Windows program's at the
//   shipped printout it matches (by file name, case and extension aside, or
//   by its caption token), leaving every other row as it was;
// - appends the shipped printouts no row matches, after the old ones, with
//   the sort orders they need that the old catalogue lacks;
// - renames every Windows template file beside itself ("carta.old.frf"),
//   never replacing or removing a file, so that the shipped one can be added.
class CatalogueConversion : public AccessImport::CatalogueStep {
public:
    struct Change {
        QString printout; // its caption as stored, a token or the user's text
        QString from;     // the template file it named
        QString to;       // the one it names now; empty when it still names `from`
    };
    struct Result {
        QVector<Change> pointed;  // rows now on a shipped template
        QVector<Change> toRedraw; // rows left on a Windows template
        QStringList added;        // captions of the printouts appended
        QStringList addedSortOrders;
        QVector<Change> keptFiles;  // Windows template files renamed: from, to
        QVector<Change> notRenamed; // the same where the rename failed
    };

    explicit CatalogueConversion(DataDirectorySetup setup = DataDirectorySetup());

    void convertRows(db::Database& database, const QString& dataDir) override;
    void convertFiles(const QString& dataDir) override;
    const Result& result() const { return m_result; }
    // What was done, for the conversion's closing message: a blank line and a
    // heading per kind of change, then one line per change. Nothing when
    // nothing changed.
    QStringList summary(const std::function<QString(const QString&)>& translate) const;

private:
    DataDirectorySetup m_setup;
    Result m_result;
};
