#pragma once
#include "data/CellarTables.h"
#include "os/MessageBox.h"
#include "report_ui/ReportComponent.h"

#include <QObject>

// What every window of the program works on: the cellar's tables with their
// rules (data::CellarTables, which hold whichever window writes a card), the
// report component and the message box. The start sequence makes one and
// hands it to each window's constructor; a test can make one without any
// window.
class CellarContext : public QObject, public data::CellarTables {
    Q_OBJECT
public:
    CellarContext();
    ~CellarContext();

    // The report component every printout runs on, and the styled box of the
    // program's warnings and questions.
    report::ReportComponent& reportComponent() { return m_report; }
    StyledMessageBox& messageBox() { return m_messageBox; }

    // The program was told to end: windows give up what cannot be stored
    // instead of asking.
    bool ending() const { return m_ending; }
    void setEnding() { m_ending = true; }

signals:
    // A card was stored, for the lists that offer its values; `cards` is on it.
    void cardStored(db::Table& cards);

private:
    // Asks before a card is deleted, and refuses (Abort) a card with stock.
    void confirmCardDelete(db::Table& cards);

    report::ReportComponent m_report;
    StyledMessageBox m_messageBox;
    bool m_ending = false;
};
