#include "shell/WineListService.h"

#include "context/CellarContext.h"
#include "data/WineListSettings.h"
#include "winepage/PageSource.h"
#include "winepage/WineListServer.h"

#include <QHostAddress>

WineListService::WineListService(CellarContext& context, QObject* parent) : QObject(parent), m_context(context) {}

WineListService::~WineListService() { stop(); }

void WineListService::start(const QString& address)
{
    stop();
    const QString at = address.isEmpty() ? data::loadWineListSettings(m_context.DB).address : address;
    auto pages = std::make_unique<winepage::PageSource>(m_context.DB, m_context.translationTable, m_context.DataDir);
    auto server = std::make_unique<winepage::WineListServer>(*pages);
    server->start(at);
    m_pages = std::move(pages);
    m_server = std::move(server);
    m_address = at;
    m_given = !address.isEmpty();
    emit servingChanged(true);
}

void WineListService::stop()
{
    if (!m_server)
        return;
    m_server.reset();
    m_pages.reset();
    emit servingChanged(false);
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
    return winepage::WineListServer::urlFor(data::loadWineListSettings(m_context.DB).address);
}
