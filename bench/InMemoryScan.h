#pragma once
#include <QByteArray>
#include <QString>
#include <vector>

struct sqlite3;

// The search's fair baseline: the best plain code doing the search's work in
// memory, over the fifteen search fields of every card joined and folded
// beforehand in UTF-8 (as the program keeps them), counting the texts that hold the
// folded search text.
class InMemoryScan {
public:
    explicit InMemoryScan(sqlite3* handle);
    qint64 count(const QString& text) const;

private:
    std::vector<QByteArray> m_texts;
};
