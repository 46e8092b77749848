#pragma once
#include "data/CardImport.h"
#include "data/CardImportMapping.h"

#include <QDialog>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
namespace db {
class Database;
}

// The import of cards from a CSV file: the file's first rows with the card
// field each column fills (proposed from its header, changeable), the
// separator (guessed, changeable), what becomes of cards whose code exists,
// and the count of what the import will do. Import asks for confirmation,
// then stores everything in one transaction with a progress bar that can
// cancel it, leaving nothing.
class TfrmImportCsv : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString&)>;
    TfrmImportCsv(db::Database& database, Translate translate, data::HeaderNames headerNames,
                  QWidget* parent = nullptr);

    // Reads the file; throws AppError when it cannot be read at all.
    void load(const QString& path);
    bool imported() const { return m_imported; }

    QComboBox* cmbSeparatore = nullptr;
    QTableWidget* grdAnteprima = nullptr;
    QRadioButton* rbAggiorna = nullptr;
    QRadioButton* rbTralascia = nullptr;
    QLabel* lblRiepilogo = nullptr;
    QListWidget* lstRifiutate = nullptr;
    QPushButton* btnImporta = nullptr;
    QPushButton* btnAnnulla = nullptr;

    static constexpr int kPreviewRows = 20;

private:
    QString tr_(const char* token) const { return m_translate(QString::fromLatin1(token)); }
    void parse();
    void fillPreview();
    void replan();
    void importCards();
    QStringList mapping() const;
    data::ImportProgress progressShown(const QString& label);

    db::Database& m_db;
    Translate m_translate;
    data::HeaderNames m_headerNames;
    QString m_path;
    data::CsvText m_text;
    data::CsvTable m_table;
    std::optional<data::CardImportPlan> m_plan;
    QLabel* lblFile = nullptr;
    bool m_imported = false;
};
