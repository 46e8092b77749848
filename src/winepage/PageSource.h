#pragma once
#include "core/TranslationTable.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace db {
class Database;
}

namespace winepage {

// The wine list's page in each language it is offered in: the language in
// use (the language file's), and the shipped English and Italian a link
// away. A page is made again only when the cards, the wine list's settings
// or the owner's name changed since it was last made, so that many guests
// reading it cost the cellar one reading per change, and a sold-out wine
// goes at the next request after the change is known.
class PageSource {
public:
    // `current` is the language in use; `dataDirectory` holds the shipped
    // language files ("english.lng", "italiano.lng").
    PageSource(db::Database& database, const TranslationTable& current, QString dataDirectory);

    // The languages offered: their codes, the language in use first.
    QStringList languages() const;
    // The page in `languageCode` (one of languages(); empty: the language in use).
    QByteArray page(const QString& languageCode = {});
    // While this connection writes, the cellar is not read for a page.
    bool busy() const;
    // How many times the cards were read for a page: for tests.
    int readings() const { return m_readings; }

private:
    const TranslationTable& tableFor(const QString& code);
    std::vector<quint64> stamps() const;
    QString currentCode() const;

    db::Database& m_database;
    const TranslationTable& m_current;
    QString m_dataDirectory;
    QHash<QString, TranslationTable> m_shipped; // by code, read once
    struct Made {
        std::vector<quint64> stamps;
        QByteArray html;
    };
    QHash<QString, Made> m_made;
    int m_readings = 0;
};

}
