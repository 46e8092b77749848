#pragma once
#include "report/DataSet.h"
#include "report/Prepared.h"
#include "report/Template.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace report {

// Runs a template over datasets and lays out its bands into prepared pages.
// Every failure throws AppError with a message naming the template and, where
// there is one, the band or object.
class Preparer {
public:
    Preparer(const ReportTemplate& report, const QList<DataSet*>& dataSets, QString sourceName, QDateTime now);
    PreparedReport prepare(const QString& title);
    // What [SELECTION] prints: this, and the filter captions of the
    // template's data bands.
    void setSelection(const QString& selection) { m_selection = selection; }
    // Places left empty before the first row of a band of several columns:
    // the labels already peeled off a sheet.
    void setSkippedPlaces(int places) { m_skippedPlaces = places; }

    static constexpr int maxPages = 20000;

private:
    const ReportTemplate& m_template;
    QList<DataSet*> m_dataSets;
    QString m_source;
    QDateTime m_now;
    QString m_selection;
    int m_skippedPlaces = 0;

    QString statedSelection() const;
};

}
