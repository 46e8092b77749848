#pragma once
#include <QByteArray>
#include <QString>
#include <QVector>

// Makes a data directory from the shipped one: the database with its schema and
// catalogue rows (and the demo cellar on request), the language files, the
// report templates, the manuals and an empty "archivi" folder.
class DataDirectorySetup {
public:
    // The rows of the shipped print catalogue and sort orders.
    struct Printout {
        QString stampa, tracciato, ordinamento, selezione;
        int ordine = 0;
    };
    struct SortOrder {
        qint64 id = 0;
        QString indice, ordine;
    };
    struct Catalogue {
        QVector<Printout> printouts;   // in menu order
        QVector<SortOrder> sortOrders; // by ID
    };

    explicit DataDirectorySetup(QString shareDir = shippedDataDirectory());

    // Creates `dir` when missing. Refuses to overwrite an existing database;
    // shipped files already present are left as they are.
    void make(const QString& dir, bool withDemoCellar) const;
    // Writes a new database with the schema and catalogue rows at `path`.
    void createDatabase(const QString& path, bool withDemoCellar) const;
    // Writes a new database with the schema alone, no rows, at `path`.
    void createEmptyDatabase(const QString& path) const;
    // Copies the language files, templates and manuals into `dir`, and makes
    // its "archivi" folder; a file or folder there in another case counts.
    void copyShippedFiles(const QString& dir) const;
    Catalogue shippedCatalogue() const;
    // A file of the shipped folder, by its path inside it ("db/schema.sql").
    QByteArray shippedFile(const QString& relativePath) const;

    // The installed share folder, or the source tree's for a program of the build.
    static QString shippedDataDirectory();

private:
    void writeDatabase(const QString& path, const QByteArray& script) const;

    QString m_share;
};
