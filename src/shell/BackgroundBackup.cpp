/*
 * Takes the server cellar's backup on one worker thread, which the destructor tells to stop and
 * then waits for. The worker touches the object's members without a lock: the flags are atomic,
 * and the rest is set before the thread starts. A failure travels back as a queued call.
 */
#include "shell/BackgroundBackup.h"

#include "core/Errors.h"
#include "core/UserText.h"
#include "data/DataDirectorySetup.h"
#include "data/ServerCellar.h"
#include "db/Database.h"

#include <QMetaObject>

BackgroundBackup::BackgroundBackup(QString dataDir, std::function<void(const UserText&)> failed, QObject* parent)
    : QObject(parent), m_dataDir(std::move(dataDir)), m_failed(std::move(failed))
{}

BackgroundBackup::~BackgroundBackup()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void BackgroundBackup::start()
{
    // A finished thread stays joinable until joined, so this also keeps a second call from
    // starting another backup.
    if (m_thread.joinable())
        return;
    m_running = true;
    m_thread = std::thread([this] { take(); });
}

void BackgroundBackup::take()
{
    const QString serverFile = db::Database::serverFileFor(m_dataDir + QStringLiteral("enocell.mdb"));
    const QString backup = m_dataDir + QStringLiteral("enocell_backup.mdb");
    try {
        ServerCellar(DataDirectorySetup::shippedDataDirectory()).backUpWhenDue(serverFile, backup, &m_stop);
    } catch (const Abort&) {
        // Stopped as the program ends.
    } catch (const AppError& e) {
        const UserText failure("[ERR_BACKUP_NON_RIUSCITO]",
                               "The backup of the cellar could not be taken (%1). The last backup, %2, is kept as "
                               "it was.",
                               {e.text(), backup});
        // Queued on `this`, the call runs in this object's thread and is dropped if the object
        // goes first.
        QMetaObject::invokeMethod(
            this,
            [this, failure] {
                if (m_failed)
                    m_failed(failure);
            },
            Qt::QueuedConnection);
    }
    m_running = false;
}
