#pragma once
#include "data/CardColumns.h"
#include "data/ColumnIndexes.h"

#include <QByteArray>
#include <QString>
#include <QStringEncoder>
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
QByteArray foldAscii(QByteArrayView utf8);
// Whether `needle` occurs in `text`, both UTF-8 and folded already: the scan
// every search pass runs.
bool containsFolded(QByteArrayView text, QByteArrayView needle);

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

    // Whether every card that `text` matches is also matched by the text
    // set now: `text` holds it, ASCII letters without regard to case.
    bool narrowsTo(const QString& text) const;

    bool matches(std::span<const QString> fields);
    // The search fields of the row that `cards` is reading or showing: its
    // row text when the table keeps one made by cardText(), which saves
    // joining and folding the fields again at every pass.
    bool matchesCard(db::Table& cards);
    // The search fields of the row joined and folded, in UTF-8, for a table
    // to keep.
    static QByteArray cardText(db::Table& cards);

private:
    void join(QStringView field);
    void joinCard(db::Table& cards); // folds the joined text too
    QByteArrayView joined() const;

    QString m_text;
    QByteArray m_folded; // UTF-8
    // The fields of the card being judged, in UTF-8; the buffer only grows.
    std::vector<char> m_joined;
    size_t m_joinedLength = 0;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    ColumnIndexes m_columns{kSearchFields};
};

}
