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
    db::Database& database = m_context.database();
    if (!database.isOpen())
        return;
    // The stamps are taken first: a change made while the figures are read
    // is read at the next activation.
    const quint64 cardsStamp = database.changeStamp(QStringLiteral("Schede"));
    const quint64 journalStamp = database.changeStamp(QStringLiteral("Giornale"));
    const QDate today = Clock::current().now().date();
    if (!m_lastSummary || m_lastSummary->cardsStamp != cardsStamp || m_lastSummary->journalStamp != journalStamp
        || m_lastSummary->day != today)
        m_lastSummary = SummaryRead{cardsStamp, journalStamp, today, data::CellarSummary::read(database, today)};
    // Shown again even when not read again: the language may have changed.
    summary->showFigures(m_lastSummary->figures, [this](const QString& text) { return m_context.traduci(text); });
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
