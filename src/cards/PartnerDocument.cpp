#include "cards/PartnerDocument.h"

#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/SafeWrite.h"
#include "os/Shell.h"

#include <QDir>
#include <QFileInfo>

namespace cards {

QString pulisci_nome(const QString& name)
{
    QString reduced;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            reduced += c;
    }
    return reduced;
}

QString partnerDocumentPath(const QString& dataDir, const QString& name)
{
    const QString reduced = pulisci_nome(name);
    if (reduced.isEmpty())
        return {};
    // Documents made on Windows may be "Rossi.RTF" in "Archivi".
    return FileNames::resolveCase(dataDir + QStringLiteral("archivi/") + reduced + QStringLiteral(".rtf"));
}

QByteArray rtfParagraph(const QString& text)
{
    QByteArray body;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            body += '\\';
            body += char(u);
        } else if (u == u'\t') {
            body += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            body += char(u);
        } else if (u >= 0x80) {
            // Each UTF-16 unit as a signed 16-bit number, "?" for readers
            // without Unicode.
            body += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\n"
           "\\pard\\plain\\f0\\fs20 "
           + body + "\\par\n}\n";
}

void openPartnerDocument(const QString& dataDir, const QString& name)
{
    const QString path = partnerDocumentPath(dataDir, name);
    if (path.isEmpty())
        return;
    // A link that points to a document is the user's own arrangement and is
    // opened; one that points nowhere is not followed to make one, nor
    // replaced.
    if (!QFileInfo::exists(path) && !writeWholeFile(path, rtfParagraph(name), SafeWrite::Mode::CreateOnly))
        throw cannotCreateFile(QDir::toNativeSeparators(path));
    Shell::current().open(path);
}

}
