#pragma once
#include "widgets/FormPlacement.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
struct ServerConnection;

// Shown when the program starts in a folder without a cellar: makes a new,
// empty cellar there, or makes the folder a terminal of a cellar held by a
// server, asking for the server, its database, the user and password and how
// its certificate is checked, with no connection text to write. Confirm does
// it and closes; a failure is told in the window, which stays open.
class TfrmCantina : public QDialog {
    Q_OBJECT
public:
    TfrmCantina(QString dataDir, std::function<QString(const QString&)> translate, QWidget* parent = nullptr);

    QLabel* lblNessunaCantina = nullptr;
    QRadioButton* rbNuova = nullptr;
    QRadioButton* rbServer = nullptr;
    QGroupBox* serverBox = nullptr; // the server
    QLineEdit* EditHost = nullptr;
    QLineEdit* EditPorta = nullptr;
    QLineEdit* EditDatabase = nullptr;
    QLineEdit* EditUtente = nullptr;
    QLineEdit* EditPassword = nullptr;
    QComboBox* selTLS = nullptr;
    QLineEdit* EditCertificato = nullptr;
    QToolButton* btnCertificato = nullptr;
    QPushButton* btnProva = nullptr;
    QLabel* lblEsito = nullptr;
    QPushButton* btnConferma = nullptr;
    QPushButton* btnAnnulla = nullptr;

    void btnProvaClick();
    void btnConfermaClick();
    void btnCertificatoClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildServerGroup();
    void translateTexts();
    void updateEnabled();
    ServerConnection connection() const;
    // Whether the boxes name a server; says what is missing when not.
    bool serverNamed();
    void tell(const QString& text, bool failure);
    QString tr(const QString& text) const { return m_translate(text); }

    QString m_dataDir;
    std::function<QString(const QString&)> m_translate;
    FormPlacement windowPlacement{this, QStringLiteral("CANTINA")};
};
