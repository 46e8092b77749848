#pragma once
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

struct sqlite3;

// The cards as plain code holds them to list and search them in memory:
// every stored column of every card as SQLite gives it, and each card's
// fifteen search fields joined and folded once, in UTF-8. The baseline of the
// read the program does at its first idle, and of the memory it then holds.
class HeldCards {
public:
    // Each value a QVariant, as a plain Qt program holds rows; or each row
    // packed in one string (a type byte, then the number or the UTF-8 text
    // with its length), as compact as plain code holds them.
    enum class Form { Variants, Packed };
    explicit HeldCards(sqlite3* handle, Form form = Form::Variants);
    size_t size() const { return m_texts.size(); }

private:
    std::vector<std::vector<QVariant>> m_rows;
    std::vector<std::string> m_packed;
    std::vector<QByteArray> m_texts;
};

// The folded search text of every card, as one SQL expression over its row.
QString joinedSearchFields();
