#include "TempDataDir.h"

#include "data/DataDirectorySetup.h"
#include "db/Statement.h"

#include <QFile>
#include <QStringList>
#include <QVariantMap>
#include <sqlite3.h>
#include <stdexcept>

namespace {

struct Connection {
    explicit Connection(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the test database");
        sqlite3_busy_timeout(handle, 5000);
    }
    ~Connection() { sqlite3_close(handle); }
    sqlite3* handle = nullptr;
};

}

TempDataDir::TempDataDir(bool withDemoCellar) { DataDirectorySetup().make(m_dir.path(), withDemoCellar); }

void TempDataDir::exec(const QString& sql, const QVariantList& values) const
{
    Connection c(databasePath());
    db::Statement st(c.handle, sql);
    st.bindAll(values);
    st.exec();
}

QVariant TempDataDir::scalar(const QString& sql, const QVariantList& values) const
{
    Connection c(databasePath());
    db::Statement st(c.handle, sql);
    st.bindAll(values);
    return st.step() ? st.value(0) : QVariant();
}

qint64 addCard(const TempDataDir& dir, const QVariantMap& values)
{
    QStringList names, marks;
    QVariantList bound;
    for (auto it = values.begin(); it != values.end(); ++it) {
        names << QLatin1Char('"') + it.key() + QLatin1Char('"');
        marks << QStringLiteral("?");
        bound << it.value();
    }
    dir.exec(QStringLiteral("INSERT INTO \"Schede\" (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), bound);
    return dir.scalar(QStringLiteral("SELECT max(ID) FROM \"Schede\"")).toLongLong();
}
