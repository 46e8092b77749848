#pragma once
#include "core/TranslationTable.h"
#include "core/UserText.h"
#include "data/CardRules.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/Table.h"
#include "os/MessageBox.h"
#include "report_ui/ReportComponent.h"

#include <QObject>
#include <QString>

// What every window of the program works on: the cellar's database and its
// five tables, the report component, the translation table, the message box
// and the card rules, attached to the tables here so that they hold whichever
// window writes a card. The start sequence makes one and hands it to each
// window's constructor; a test can make one without any window.
class CellarContext : public QObject {
    Q_OBJECT
public:
    CellarContext();
    ~CellarContext();
    CellarContext(const CellarContext&) = delete;
    CellarContext& operator=(const CellarContext&) = delete;

    QString DataDir; // the data directory, with a trailing "/"

    db::Database DB;
    db::Table intestazione{DB, QStringLiteral("Configurazione")};
    db::Table Schede{DB, QStringLiteral("Schede")};
    db::Table giornale{DB, QStringLiteral("Giornale")};
    db::Table stampe{DB, QStringLiteral("Stampe")};
    db::Table indici{DB, QStringLiteral("Indici")};
    db::Query Liste{DB};

    report::ReportComponent frReport1;
    StyledMessageBox Mymsg;
    TranslationTable translationTable;
    data::CardRules cardRules;

    QString traduci(const QString& text) const;
    // A message with its arguments, in the language in use.
    QString traduci(const UserText& text) const;

    // Asks before a card is deleted, and refuses (Abort) a card with stock.
    void confirmCardDelete(db::Table& cards);

    // The program was told to end: windows give up what cannot be stored
    // instead of asking.
    bool ending() const { return m_ending; }
    void setEnding() { m_ending = true; }

signals:
    // A card was stored, for the lists that offer its values; `cards` is on it.
    void cardStored(db::Table& cards);

private:
    void attachTableEvents();
    void journalCalcFields(db::Table& journal);

    bool m_ending = false;
};
