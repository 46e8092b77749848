#include "core/TranslationTable.h"

#include "core/Errors.h"
#include "core/FileNames.h"
#include "core/RegularFile.h"
#include "core/SafeWrite.h"
#include "core/TextDecoding.h"
#include "core/TextLines.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr int kMaxSuffix = 255;

// Simple case folding code point by code point, the comparison that
// Qt::CaseInsensitive makes, so equal keys mean names equal without regard
// to case.
QString foldName(QStringView name)
{
    QList<uint> codePoints = name.toUcs4();
    for (uint& c : codePoints)
        c = QChar::toCaseFolded(char32_t(c));
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codePoints.constData()), codePoints.size());
}

// The first `count` characters of the text; a character outside the basic plane
// (two UTF-16 units) counts as one and is never cut in half.
QStringView leadingCharacters(QStringView text, int count)
{
    qsizetype end = 0;
    for (int n = 0; n < count && end < text.size(); ++n)
        end += (text[end].isHighSurrogate() && end + 1 < text.size() && text[end + 1].isLowSurrogate()) ? 2 : 1;
    return text.left(end);
}

// The first control byte that no text file holds: tabs, line ends, form
// feeds and the end-of-file mark of old DOS editors are text.
UserText damageIn(const QByteArray& bytes, const QString& path)
{
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = quint8(bytes.at(i));
        if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1A)
            continue;
        const QString name = c == 0 ? QStringLiteral("NUL")
                             : c == 0x1B
                                 ? QStringLiteral("ESC")
                                 : QStringLiteral("0x") + QString::number(c, 16).rightJustified(2, u'0').toUpper();
        return UserText("[ERR_LINGUA_DANNEGGIATA]",
                        "The language file %1 looks damaged: it holds a control character (%2, at byte %3) that no "
                        "text file holds, and some of its texts may be missing. Choose the language again with "
                        "Help, Change language",
                        {path, name, QString::number(i)});
    }
    return {};
}
}

TranslationTable::TranslationTable(QStringList lines) : m_lines(std::move(lines)) { rebuildIndex(); }

void TranslationTable::rebuildIndex()
{
    m_firstValue.clear();
    m_firstValue.reserve(m_lines.size());
    for (const QString& line : std::as_const(m_lines)) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue; // never matched: not an entry
        const QString key = foldName(QStringView(line).left(eq));
        if (!m_firstValue.contains(key))
            m_firstValue.insert(key, line.mid(eq + 1));
    }
}

void TranslationTable::load(const QString& name)
{
    const QString path = FileNames::resolveCase(name);
    QFile file;
    RegularFile::openOrThrow(file, path);
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotOpenFile(path);
    m_damage = damageIn(bytes, path);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    m_lines = splitLines(decodeUtf8OrWindows1252(bytes));
    m_filled.clear();
    rebuildIndex();
}

void TranslationTable::save(const QString& name) const
{
    const QString path = FileNames::resolveCase(name); // rewrites the file that load found
    // A short write (a full disk) never replaces the old file.
    writeFileSafely(path, joinLinesCrLf(m_lines).toUtf8());
}

QString TranslationTable::valueOf(const QString& name) const
{
    const QString key = foldName(name);
    const auto own = m_firstValue.constFind(key);
    return own != m_firstValue.cend() ? *own : m_filled.value(key);
}

void TranslationTable::fillMissingFrom(const TranslationTable& other)
{
    for (auto it = other.m_firstValue.cbegin(); it != other.m_firstValue.cend(); ++it)
        if (!m_firstValue.contains(it.key()) && !m_filled.contains(it.key()))
            m_filled.insert(it.key(), it.value());
}

int TranslationTable::sharedValues(const TranslationTable& other) const
{
    int shared = 0;
    for (auto it = m_firstValue.cbegin(); it != m_firstValue.cend(); ++it) {
        const auto theirs = other.m_firstValue.constFind(it.key());
        if (theirs != other.m_firstValue.cend() && !it.value().isEmpty() && *theirs == it.value())
            ++shared;
    }
    return shared;
}

QString TranslationTable::translate(const QString& text) const
{
    const qsizetype open = text.indexOf(u'[');
    const qsizetype close = text.indexOf(u']');
    // A "]" before the first "[" delimits no token: the text stays as it is.
    if (open < 0 || close < 0 || close < open)
        return text;

    const QStringView token = QStringView(text).mid(open, close - open + 1);
    QString key = token.toString();
    key.remove(u'&');

    QString value = valueOf(key);
    if (value.isEmpty())
        value = token.toString();

    QString result = text.left(open);
    result += value;
    result += leadingCharacters(QStringView(text).mid(close + 1), kMaxSuffix);
    return result;
}
