#pragma once
#include "data/CardColumns.h"
#include "data/ColumnIndexes.h"

#include <QString>
#include <QStringView>
#include <span>
#include <vector>

namespace db {
class Table;
}

namespace data {

// The text with the ASCII letters a to z made upper case and every other
// character, accented letters included, left as it is.
QString foldAscii(QStringView text);

// The free-text search of the card lists: a card matches when the search text
// occurs as one contiguous piece in its search fields joined with nothing
// between them, ASCII letters compared without regard to case. Blanks are
// ordinary characters. An empty search text matches every card.
//
// Kept from card to card: the folded search text (folded again only when the
// text changes) and the buffer the fields are joined into.
class TextSearch {
public:
    void setText(const QString& text);
    QString text() const { return m_text; }
    bool isEmpty() const { return m_folded.isEmpty(); }

    bool matches(std::span<const QString> fields);
    // The search fields of the row that `cards` is reading or showing.
    bool matchesCard(db::Table& cards);

private:
    void join(QStringView field);
    bool joinedMatches(); // folds the joined text first

    QString m_text;
    QString m_folded;
    // The folded fields of the card being judged; the buffer only grows.
    std::vector<char16_t> m_joined;
    size_t m_joinedLength = 0;
    ColumnIndexes m_columns{kSearchFields};
};

}
