#pragma once
#include <QStringList>
#include <functional>

class QWidget;
namespace db {
class Database;
}

// Runs `refresh` whenever another terminal stored a change to one of
// `tables` while `window` is shown, so that it shows what is stored without
// an action of the person. A refresh that fails is left for the person's
// next action to meet and tell: nobody is interrupted by a box they did not
// ask for.
void refreshOnOthersChanges(QWidget& window, db::Database& database, const QStringList& tables,
                            std::function<void()> refresh);
