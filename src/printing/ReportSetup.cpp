#include "printing/ReportSetup.h"

#include "printing/TableDataSet.h"
#include "shell/MainForm.h"

#include <QObject>

namespace {

// Owns the adapters; a child of the report component, so it goes with it.
class MainFormDataSets : public QObject {
public:
    explicit MainFormDataSets(TMainForm& form)
        : QObject(&form.frReport1), cards(QStringLiteral("Schede"), form.Schede),
          journal(QStringLiteral("giornale"), form.giornale),
          settings(QStringLiteral("intestazione"), form.intestazione)
    {
        setObjectName(QStringLiteral("MainFormDataSets"));
    }
    TableDataSet cards;
    TableDataSet journal;
    TableDataSet settings;
};

}

void setUpReport(TMainForm& form)
{
    auto* sets = static_cast<MainFormDataSets*>(
        form.frReport1.findChild<QObject*>(QStringLiteral("MainFormDataSets"), Qt::FindDirectChildrenOnly));
    if (!sets)
        sets = new MainFormDataSets(form);
    form.frReport1.setDataSets({&sets->cards, &sets->journal, &sets->settings});
    form.frReport1.setUiTranslator([&form](const QString& text) { return form.traduci(text); });
}
