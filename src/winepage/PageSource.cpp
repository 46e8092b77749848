/*
 * Makes the wine list's page in a given language and keeps it until the data behind it changes.
 * page() compares the change stamps of four tables with those kept beside the last page in that
 * language: equal stamps return the kept bytes, others lead to a new reading, an arranging into
 * parts and pageHtml(). The words come from tableFor(), which loads a shipped language when it is
 * first needed. page() does not ask busy() itself; that is left to the caller.
 */
#include "winepage/PageSource.h"

#include "core/FileNames.h"
#include "core/ShippedLanguage.h"
#include "data/DataDirectorySetup.h"
#include "data/WineList.h"
#include "db/Database.h"
#include "winepage/PageHtml.h"

#include <QFileInfo>
#include <QLocale>

namespace winepage {

namespace {

// The shipped languages, by their codes.
struct Shipped {
    const char* code;
    const char* file;
};
constexpr Shipped kShipped[] = {{"en", "english.lng"}, {"it", "italiano.lng"}};

// A table with no code counts as English. Trimming and lower case let the result be compared with
// the codes in kShipped.
QString codeOf(const TranslationTable& table)
{
    const QString code = table.valueOf(QStringLiteral("[CODICE_LINGUA]")).trimmed().toLower();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

}

PageSource::PageSource(db::Database& database, const TranslationTable& current, QString dataDirectory)
    : m_database(database), m_current(current), m_dataDirectory(std::move(dataDirectory))
{}

bool PageSource::busy() const { return m_database.inTransaction(); }

QString PageSource::currentCode() const { return codeOf(m_current); }

// With "it" in use this gives "it", "en"; with a language that is not shipped, its code comes
// first and both shipped ones follow.
QStringList PageSource::languages() const
{
    QStringList codes{currentCode()};
    for (const Shipped& s : kShipped)
        if (!codes.contains(QLatin1String(s.code)))
            codes << QLatin1String(s.code);
    return codes;
}

const TranslationTable& PageSource::tableFor(const QString& code)
{
    if (code == currentCode())
        return m_current;
    auto it = m_shipped.find(code);
    if (it != m_shipped.end())
        return *it;
    TranslationTable table;
    for (const Shipped& s : kShipped)
        if (code == QLatin1String(s.code)) {
            // Directory and name are joined with no separator between them, so the directory has
            // to end in one.
            const QString path = FileNames::resolveCase(m_dataDirectory + QLatin1String(s.file));
            if (QFileInfo(path).isFile()) {
                try {
                    table.load(path);
                } catch (...) {
                    // An unreadable file leaves the shipped texts alone.
                }
            }
            fillFromShippedLanguage(table, DataDirectorySetup::shippedDataDirectory() + QStringLiteral("/lang"));
        }
    // Kept even when the file was absent or failed to load, so it is not tried again while this
    // object lives.
    return *m_shipped.insert(code, table);
}

std::vector<quint64> PageSource::stamps() const
{
    std::vector<quint64> all;
    for (const char* table : {"Schede", "Configurazione", data::kWineListTable, data::kWineListSectionTable})
        all.push_back(m_database.changeStamp(QLatin1String(table)));
    return all;
}

QByteArray PageSource::page(const QString& languageCode)
{
    const QString code = languageCode.isEmpty() ? currentCode() : languageCode;
    // Taken before the reading: a write that falls in between leaves the page under the older
    // stamps, and the next call makes it again. Stamps taken afterwards could pass old data off as
    // current.
    const std::vector<quint64> now = stamps();
    auto made = m_made.find(code);
    if (made != m_made.end() && made->stamps == now)
        return made->html;

    const TranslationTable& words = tableFor(code);
    const data::WineListSettings settings = data::loadWineListSettings(m_database);
    const QVector<data::WineListWine> wines = data::winesOnTheList(m_database);
    // Reached only when the settings and the wines were read; an exception before this leaves the
    // count and the kept pages as they were.
    ++m_readings;
    PageTexts texts;
    texts.languageCode = code;
    texts.owner = data::cellarOwner(m_database);
    texts.title = words.translate(QStringLiteral("[REP_CARTA_DEI_VINI]"));
    texts.bottle = words.translate(QStringLiteral("[REP_BOTTIGLIA]"));
    texts.glass = words.translate(QStringLiteral("[WEB_BICCHIERE]"));
    texts.empty = words.translate(QStringLiteral("[WEB_NESSUN_VINO]"));
    // Each link's label comes from the other language's own table, and its path is a slash and the
    // code, the form WineListServer looks up.
    for (const QString& other : languages())
        if (other != code)
            texts.otherLanguages.append(
                {QLatin1Char('/') + other, other, tableFor(other).translate(QStringLiteral("[WEB_NOME_LINGUA]"))});
    const auto parts = data::arrangeWineList(wines, settings, code,
                                             words.translate(QStringLiteral("[CARTA_ALTRI_VINI]")));
    const QByteArray html = pageHtml(parts, texts, settings, QLocale(code));
    m_made.insert(code, {now, html});
    return html;
}

}
