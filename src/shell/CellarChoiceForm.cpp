/*
 * Lets the user choose between a new cellar in the data directory and one on a database server,
 * and sets the directory up for that choice before the dialog is accepted. The constructor builds
 * the controls with tokens as their texts, translates them and only then connects the signals.
 * Testing and confirming a server share the same path: serverNamed checks the fields, connection
 * gathers them, ServerCellar does the work, and tell shows the outcome in the window. The password
 * is passed beside the connection and is not part of it.
 */
#include "shell/CellarChoiceForm.h"

#include "core/Errors.h"
#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "data/ServerConnection.h"
#include "localisation/WindowWalk.h"
#include "os/FileDialogs.h"
#include "widgets/CommonCreation.h"
#include "widgets/ErrorGuard.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so that it can be made, named and stored in one statement.
// The object names matter: translateTexts finds the group box by its name.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

}

TfrmCantina::TfrmCantina(QString dataDir, std::function<QString(const QString&)> translate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_dataDir(std::move(dataDir)),
      m_translate(std::move(translate))
{
    setObjectName(QStringLiteral("frmCantina"));
    setWindowTitle(QStringLiteral("[TITOLO]"));
    lblNessunaCantina = named(new QLabel(this), "lblNessunaCantina");
    lblNessunaCantina->setWordWrap(true);
    rbNuova = named(new QRadioButton(QStringLiteral("[CANTINA_NUOVA]"), this), "rbNuova");
    rbServer = named(new QRadioButton(QStringLiteral("[CANTINA_SERVER]"), this), "rbServer");
    rbNuova->setChecked(true);
    // Has to come before the signals are connected and before updateEnabled, which use the
    // controls made there.
    buildServerGroup();
    lblEsito = named(new QLabel(this), "lblEsito");
    lblEsito->setWordWrap(true);
    // Lets the user copy an error message out of the window.
    lblEsito->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnConferma = named(new QPushButton(QStringLiteral("[CANTINA_CONFERMA]"), this), "btnConferma");
    btnConferma->setDefault(true);
    btnAnnulla = named(new QPushButton(QStringLiteral("[ANNULLA]"), this), "btnAnnulla");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnConferma);
    buttons->addWidget(btnAnnulla);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNessunaCantina);
    layout->addWidget(rbNuova);
    layout->addWidget(rbServer);
    layout->addWidget(serverBox);
    layout->addWidget(lblEsito);
    layout->addLayout(buttons);

    // A height of 0 leaves the height to the layout, which does not let the window become smaller
    // than its contents need.
    resize(520, 0);
    commonCreationStep(this, "Cantinafrm");
    translateTexts();
    // Set after translateTexts, so the directory's path is not itself put through the window's
    // translation.
    lblNessunaCantina->setText(
        tr(QStringLiteral("[MSG_NESSUNA_CANTINA]"))
            .replace(QStringLiteral("%1"), QDir::toNativeSeparators(QDir::cleanPath(m_dataDir))));

    connect(rbServer, &QRadioButton::toggled, this, [this] { updateEnabled(); });
    connect(selTLS, &QComboBox::currentIndexChanged, this, [this] { updateEnabled(); });
    connect(btnProva, &QPushButton::clicked, this, guard::wrap([this] { btnProvaClick(); }));
    connect(btnConferma, &QPushButton::clicked, this, guard::wrap([this] { btnConfermaClick(); }));
    connect(btnCertificato, &QToolButton::clicked, this, guard::wrap([this] { btnCertificatoClick(); }));
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // The signals report only later changes, so the state of the controls at the start has to be
    // set once by hand.
    updateEnabled();
}

// A spontaneous show comes from the window system, as when a minimized window is restored; the
// window then stays where the user had it.
void TfrmCantina::showEvent(QShowEvent* event)
{
    // Centred on the screen until a placement is stored.
    if (!event->spontaneous() && !windowPlacement.value(QStringLiteral("NormPos")).isValid())
        centreOnScreen(this);
    QDialog::showEvent(event);
}

void TfrmCantina::buildServerGroup()
{
    serverBox = named(new QGroupBox(QStringLiteral(" [CANTINA_SERVER_DATI] "), this), "GroupBox1");
    EditHost = named(new QLineEdit(serverBox), "EditHost");
    EditPorta = named(new QLineEdit(QStringLiteral("5432"), serverBox), "EditPorta");
    // The validator still lets the field be left empty; serverNamed catches that case.
    EditPorta->setValidator(new QIntValidator(1, 65535, EditPorta));
    EditDatabase = named(new QLineEdit(QStringLiteral("cellar"), serverBox), "EditDatabase");
    EditUtente = named(new QLineEdit(serverBox), "EditUtente");
    EditPassword = named(new QLineEdit(serverBox), "EditPassword");
    EditPassword->setEchoMode(QLineEdit::Password);
    selTLS = named(new QComboBox(serverBox), "selTLS");
    // The order of the entries is a rule: updateEnabled and connection take index 1 as
    // verification with a certificate. The first entry becomes the current one, so the form starts
    // without TLS.
    selTLS->addItems({QStringLiteral("[CONN_TLS_NESSUNO]"), QStringLiteral("[CONN_TLS_VERIFICA]")});
    EditCertificato = named(new QLineEdit(serverBox), "EditCertificato");
    btnCertificato = named(new QToolButton(serverBox), "btnCertificato");
    btnCertificato->setText(QStringLiteral("..."));
    btnCertificato->setToolTip(QStringLiteral("[CONN_SCEGLI_CERTIFICATO]"));
    btnProva = named(new QPushButton(QStringLiteral("[CONN_PROVA]"), serverBox), "btnProva");

    auto* grid = new QGridLayout(serverBox);
    int row = 0;
    // Adds one row: label in column 0, field from column 1. A field without a companion spans
    // columns 1 and 2; with one, as the certificate and its button, it keeps to column 1 and the
    // companion takes column 2. `row` is captured by reference, so the calls below fill rows 0 to
    // 6 and the test button lands in row 7.
    const auto add = [&](const char* labelName, const char* token, QWidget* field, QWidget* beside = nullptr) {
        auto* label = named(new QLabel(QLatin1String(token), serverBox), labelName);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1, 1, beside ? 1 : 2);
        if (beside)
            grid->addWidget(beside, row, 2);
        ++row;
    };
    add("lblHost", "[CONN_HOST]", EditHost);
    add("lblPorta", "[CONN_PORTA]", EditPorta);
    add("lblDatabase", "[CONN_DATABASE]", EditDatabase);
    add("lblUtente", "[CONN_UTENTE]", EditUtente);
    add("lblPassword", "[CONN_PASSWORD]", EditPassword);
    add("lblTLS", "[CONN_TLS]", selTLS);
    add("lblCertificato", "[CONN_CERTIFICATO]", EditCertificato, btnCertificato);
    grid->addWidget(btnProva, row, 1, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
}

void TfrmCantina::translateTexts()
{
    WindowWalk(this, m_translate)
        .caption()
        .groupBox("GroupBox1")
        .components(WindowWalk::Labels | WindowWalk::RadioButtons | WindowWalk::BitButtons);
    // The entries are replaced in place, so their indexes, on which the TLS choice rests, do not
    // change.
    for (int i = 0; i < selTLS->count(); ++i)
        selTLS->setItemText(i, tr(selTLS->itemText(i)));
    btnCertificato->setToolTip(tr(btnCertificato->toolTip()));
}

void TfrmCantina::updateEnabled()
{
    // Qt keeps the children of a disabled box disabled whatever their own setting, so the two
    // certificate controls become usable only when the server is chosen and verification is
    // selected as well.
    serverBox->setEnabled(rbServer->isChecked());
    const bool verify = selTLS->currentIndex() == 1;
    EditCertificato->setEnabled(verify);
    btnCertificato->setEnabled(verify);
}

ServerConnection TfrmCantina::connection() const
{
    ServerConnection c;
    c.host = EditHost->text().trimmed();
    // An empty or unreadable port becomes 0, which serverNamed treats as missing.
    c.port = EditPorta->text().toInt();
    c.database = EditDatabase->text().trimmed();
    c.user = EditUtente->text().trimmed();
    c.tls = selTLS->currentIndex() == 1 ? ServerConnection::Tls::VerifyFull : ServerConnection::Tls::None;
    c.rootCertificate = EditCertificato->text().trimmed();
    return c;
}

void TfrmCantina::tell(const QString& text, bool failure)
{
    lblEsito->setStyleSheet(failure ? QStringLiteral("QLabel { color: #a00000; }")
                                    : QStringLiteral("QLabel { color: #006000; }"));
    lblEsito->setText(text);
}

// Looks for the first missing entry in the order of the form, so with both host and user empty the
// focus goes to the host. The certificate counts only when verification is selected, and an empty
// password is let through, to be judged by the connection itself.
bool TfrmCantina::serverNamed()
{
    const ServerConnection c = connection();
    QLineEdit* missing = c.host.isEmpty()                                                            ? EditHost
                         : c.port <= 0                                                               ? EditPorta
                         : c.database.isEmpty()                                                      ? EditDatabase
                         : c.user.isEmpty()                                                          ? EditUtente
                         : c.tls == ServerConnection::Tls::VerifyFull && c.rootCertificate.isEmpty() ? EditCertificato
                                                                                                     : nullptr;
    if (!missing)
        return true;
    tell(tr(QStringLiteral("[CONN_MANCA]")), true);
    missing->setFocus();
    return false;
}

// Only tries the connection: the dialog stays open whether it succeeds or fails, and the result
// goes to the label.
void TfrmCantina::btnProvaClick()
{
    if (!serverNamed())
        return;
    try {
        ServerCellar::checkConnection(connection(), EditPassword->text());
        tell(tr(QStringLiteral("[CONN_RIUSCITA]")), false);
    } catch (const AppError& e) {
        tell(e.text().text(m_translate), true);
    }
}

void TfrmCantina::btnConfermaClick()
{
    // An AppError from here is not caught in this method but by the guard around the click;
    // accept() is then not reached and the dialog stays open for another try.
    if (rbNuova->isChecked()) {
        DataDirectorySetup().make(QDir::cleanPath(m_dataDir), false);
        accept();
        return;
    }
    if (!serverNamed())
        return;
    try {
        // cleanPath drops a trailing slash, so "/home/cellar/" is handed on as "/home/cellar".
        ServerCellar(DataDirectorySetup::shippedDataDirectory())
            .connect(connection(), EditPassword->text(), QDir::cleanPath(m_dataDir));
    } catch (const AppError& e) {
        // The failure is shown in the window and the fields keep their contents, so the user can
        // correct an entry and confirm again.
        tell(e.text().text(m_translate), true);
        return;
    }
    accept();
}

void TfrmCantina::btnCertificatoClick()
{
    const QString chosen = FileDialogs::current().openFile(
        this, tr(QStringLiteral("[CONN_SCEGLI_CERTIFICATO]")), QDir::homePath(),
        tr(QStringLiteral("[CONN_FILTRO_CERTIFICATI]")) + QStringLiteral(" (*.crt *.pem *.cer);;* (*)"),
        EditCertificato->text());
    // An empty name means that the file dialog was cancelled; the certificate entered before then
    // stays.
    if (!chosen.isEmpty())
        EditCertificato->setText(QDir::toNativeSeparators(chosen));
}
