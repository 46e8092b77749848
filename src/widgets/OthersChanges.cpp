/*
 * Ties a database's change notices to a window's refresh, dropping those that arrive while it is
 * hidden or concern none of the given tables.
 */
#include "widgets/OthersChanges.h"

#include "core/Errors.h"
#include "db/Database.h"

#include <QWidget>
#include <algorithm>

void refreshOnOthersChanges(QWidget& window, db::Database& database, const QStringList& tables,
                            std::function<void()> refresh)
{
    // With the window as context the connection ends when it is destroyed, so the captured
    // reference stays valid; `tables` and `refresh` are held by the lambda itself.
    QObject::connect(&database, &db::Database::othersChanged, &window,
                     [&window, tables, refresh = std::move(refresh)](const QString& notice) {
                         if (!window.isVisible())
                             return;
                         if (std::none_of(tables.begin(), tables.end(), [&notice](const QString& table) {
                                 return db::Database::concerns(notice, table);
                             }))
                             return;
                         try {
                             refresh();
                         } catch (const AppError&) {
                         } catch (const Abort&) {
                         }
                     });
}
