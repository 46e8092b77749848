#pragma once
#include "core/UserText.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The language in use: the "name=value" lines of a language file, in file
// order, and the substitution of a text's first bracketed token.
class TranslationTable {
public:
    TranslationTable() = default;
    explicit TranslationTable(QStringList lines);

    // Replaces the whole content with the lines of the file, dropping any
    // texts filled in by fillMissingFrom. Lines end at CR,
    // LF or CR LF; a NUL byte ends the text; UTF-8 when valid, otherwise
    // Windows-1252. A name missing as spelt is looked for in any case
    // (FileNames::resolveCase). Throws AppError("Cannot open file <path>"),
    // leaving the table as it was, when the file cannot be read.
    void load(const QString& name);
    // What load() found wrong with the file it read, though it loaded what
    // it could: a byte no text file holds (a NUL, an ESC), the mark of a
    // damaged or binary file. Empty when the file is plain text.
    const UserText& damage() const { return m_damage; }

    // Writes every line followed by CR LF, in UTF-8, replacing the file only
    // once it is completely written; a file of that name in another case is
    // the one replaced. Throws AppError("Cannot create file <path>").
    void save(const QString& name) const;

    // The first "[" and the first "]" of the text delimit its token; the token
    // (with every "&" removed, names compared without regard to case) is
    // replaced by the value of the first line of that name, or kept as written
    // when that value is empty or there is no such line. At most 255
    // characters after the "]" are kept. A text without both brackets, or with
    // its first "]" before its first "[", comes back unchanged. Never fails.
    QString translate(const QString& text) const;

    const QStringList& lines() const { return m_lines; }
    bool isEmpty() const { return m_lines.isEmpty(); }

    // The value of the first line named `name` (case ignored), else the value
    // filled in for it; empty if none.
    QString valueOf(const QString& name) const;

    // Gives every name that no line of this table carries the value `other`
    // has for it, so a file made before a text existed still shows it. Only
    // absent names are filled: a line the file has, even with an empty value,
    // stays the file's. The lines, and so what save() writes, are unchanged.
    void fillMissingFrom(const TranslationTable& other);

    // How many names both tables carry with the same value.
    int sharedValues(const TranslationTable& other) const;

private:
    void rebuildIndex();

    QStringList m_lines;
    // Case-folded name -> value of its first line: the same answer as scanning
    // the lines in order, without the scan.
    QHash<QString, QString> m_firstValue;
    // Case-folded name -> value taken from another table for a name no line has.
    QHash<QString, QString> m_filled;
    UserText m_damage;
};
