#include "shell/MainForm.h"

#include "core/Clock.h"
#include "data/CellarSummary.h"
#include "shell/SummaryPanel.h"
#include "widgets/ErrorGuard.h"

#include <QTimer>

void TMainForm::refreshSummaryWhenIdle()
{
    // Once per burst of changes, after what is waiting to be painted.
    if (m_summaryDue)
        return;
    m_summaryDue = true;
    QTimer::singleShot(0, this, [this] {
        m_summaryDue = false;
        guard::run([this] { refreshSummary(); });
    });
}

void TMainForm::refreshSummary()
{
    if (!m_context.database().isOpen())
        return;
    summary->showFigures(data::CellarSummary::read(m_context.database(), Clock::current().now().date()),
                         [this](const QString& text) { return m_context.traduci(text); });
}

void TMainForm::openFromSummary(const QString& what)
{
    if (what == QLatin1String("cards"))
        ArchivioClick();
    else if (what == QLatin1String("journal"))
        Giornale1Click();
    else {
        // The printouts behind the figures, by the templates the catalogue names.
        const char* shippedTemplate = what == QLatin1String("value")     ? "valorizzazione"
                                      : what == QLatin1String("reorder") ? "sottoscorta"
                                                                         : "scadenze";
        const int id = m_printoutByTemplate.value(QLatin1String(shippedTemplate), -1);
        if (id >= 0)
            printCatalogueEntry(id);
    }
}
