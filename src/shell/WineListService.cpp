#include "shell/WineListService.h"

#include "context/CellarContext.h"
#include "core/Errors.h"
#include "data/WineListSettings.h"
#include "winepage/PageSource.h"
#include "winepage/WineListServer.h"

#include <QHostAddress>

WineListService::WineListService(CellarContext& context, QObject* parent) : QObject(parent), m_context(context)
{
    // Another terminal may store another address in the settings.
    connect(&context.database(), &db::Database::othersChanged, this, [this](const QString& table) {
        if (db::Database::concerns(table, QLatin1String(data::kWineListTable)))
            publishGuestsAddress();
    });
}

// Nobody prints any more: the settings are not read again on the way out.
WineListService::~WineListService()
{
    m_server.reset();
    m_pages.reset();
}

void WineListService::start(const QString& address)
{
    stop();
    const QString at = address.isEmpty() ? data::loadWineListSettings(m_context.database()).address : address;
    auto pages = std::make_unique<winepage::PageSource>(m_context.database(), m_context.translationTable(),
                                                        m_context.dataDir());
    auto server = std::make_unique<winepage::WineListServer>(*pages);
    server->start(at);
    m_pages = std::move(pages);
    m_server = std::move(server);
    m_address = at;
    m_given = !address.isEmpty();
    emit servingChanged(true);
    publishGuestsAddress();
}

void WineListService::stop()
{
    if (!m_server)
        return;
    m_server.reset();
    m_pages.reset();
    emit servingChanged(false);
    publishGuestsAddress();
}

bool WineListService::thisComputerOnly() const
{
    return isServing() && m_server->listener()->serverAddress().isLoopback();
}

bool WineListService::isServing() const { return m_server && m_server->isServing(); }

QString WineListService::url() const { return isServing() ? m_server->url() : QString(); }

QString WineListService::guestsAddress() const
{
    if (isServing())
        return url();
    return winepage::WineListServer::urlFor(data::loadWineListSettings(m_context.database()).address);
}

void WineListService::publishGuestsAddress()
{
    QString address;
    try {
        address = guestsAddress();
    } catch (const AppError&) {
        // Settings that cannot be read give no address to print; the page
        // and the printouts say so where they need it.
    }
    m_context.setWineListPageAddress(address);
}
