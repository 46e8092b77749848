#pragma once
#include <QObject>
#include <QString>
#include <memory>

class CellarContext;
namespace winepage {
class PageSource;
class WineListServer;
struct ConnectionLimits;
}

// The wine list's web page while it is switched on: made over the context's
// cellar and language, listening on the address of the wine list's settings
// or on one the command line gives.
class WineListService : public QObject {
    Q_OBJECT
public:
    explicit WineListService(CellarContext& context, QObject* parent = nullptr);
    ~WineListService() override;

    // Listens on `address` ("[ADDRESS:]PORT"), or on the settings' address
    // when it is empty; throws AppError, leaving it off, when it cannot.
    void start(const QString& address = {});
    void stop();
    bool isServing() const;
    // Where guests read it, "http://192.168.1.5:8080/"; empty when off.
    QString url() const;
    // Served on a loopback address: the guests' phones cannot reach it.
    bool thisComputerOnly() const;
    // Where guests read it: the address served on, else the one the wine
    // list's settings give (for the code printed for the tables).
    QString guestsAddress() const;
    // Tells the context the guests' address as it is now, for the code
    // printed for the tables; start(), stop() and a change of the settings
    // by another terminal do so themselves.
    void publishGuestsAddress();
    // The "[ADDRESS:]PORT" it listens on, as it was given; empty when off.
    QString address() const { return isServing() ? m_address : QString(); }
    // Whether it listens on an address the command line gave.
    bool onGivenAddress() const { return isServing() && m_given; }
    winepage::WineListServer* server() const { return m_server.get(); }

signals:
    void servingChanged(bool serving);

private:
    CellarContext& m_context;
    std::unique_ptr<winepage::PageSource> m_pages;
    std::unique_ptr<winepage::WineListServer> m_server;
    QString m_address;
    bool m_given = false;
};
