#pragma once
#include "data/CardImport.h"
#include "data/CardImportMapping.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableWidget;
namespace db {
class Database;
class Table;
}
namespace data {
class CsvSource;
}

// The import of cards from a CSV file or a sheet: the file's first rows with
// the card field each column fills (proposed from its header, changeable)
// and the dates and numbers as they will be read, the separator of a CSV
// file (guessed, changeable), the order of its dates (from the file,
// changeable), what becomes of cards whose code exists, whether rows without
// a code are found by name, and the count of what the import will do and of
// how it reads the file. Import asks for confirmation, then stores
// everything in one transaction with a progress bar that can cancel it,
// leaving nothing; when the cellar changed meanwhile, it counts again and
// asks again.
class TfrmImportCsv : public QDialog {
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString&)>;
    TfrmImportCsv(db::Database& database, Translate translate, data::HeaderNames headerNames,
                  QWidget* parent = nullptr);

    // Reads the file; throws AppError when it cannot be read at all.
    void load(const QString& path);
    bool imported() const { return m_imported; }
    // The tables that show the cards and the journal, told once the import is stored.
    void setTablesToTell(QVector<db::Table*> tables) { m_tablesToTell = std::move(tables); }

    QComboBox* cmbSeparatore = nullptr;
    QComboBox* cmbOrdineDate = nullptr;
    QCheckBox* chkPerNome = nullptr;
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
    void fillCells();
    void replan();
    void showPlan();
    void importCards();
    bool confirmed(const QString& before);
    QStringList mapping() const;
    data::ImportOptions options() const;
    QString shownAsRead(const QString& target, const QVariant& cell) const;
    data::ImportProgress progressShown(const QString& label);

    db::Database& m_db;
    Translate m_translate;
    data::HeaderNames m_headerNames;
    QString m_path;
    std::unique_ptr<data::RowSource> m_source;
    data::CsvSource* m_csv = nullptr; // the source, when it is a CSV file
    QVector<data::SourceRow> m_preview;
    QStringList m_chosen; // the target of each column
    std::optional<data::CardImportPlan> m_plan;
    QLabel* lblFile = nullptr;
    QLabel* lblSeparatore = nullptr;
    bool m_imported = false;
    QVector<db::Table*> m_tablesToTell;
};
