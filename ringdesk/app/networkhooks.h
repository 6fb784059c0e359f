#pragma once

#include "platform/clocksetter.h"
#include "ringdesk/features/deskfeature/veskmainhooks.h"
#include "ringdesk/core/telesocket.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QWidget;
class TdmTele;
class TfrmVeskMain;

// Network mode: the link to the listening service and the main window's network commands.
class NetworkClient {
public:
    NetworkClient(TdmTele& dm, std::unique_ptr<platform::ClockSetter> clock);
    ~NetworkClient();

    TTeleSocket& link() { return m_link; }

    // The main window is built: calls and log lines go to it; connect at once when the settings say
    // so, else only "连接服务器" is offered.
    void attach(TfrmVeskMain& window);

    // ASocketConnExecute in network mode (501 … 505).
    void socketCommand(int tag);
    // Asks the service for the calls after the newest stored one; false when the link never came up.
    bool ReadSinceLast();
    // 302 / 305: the service's box port.
    void RemotePortChange();

    // The settings dialog; tests replace it. True on OK with the three texts.
    std::function<bool(QWidget* owner, QString& address, QString& port, QString& interval)> setupDialog;

private:
    QString text(const QString& key, const QString& def) const;
    // A call the service sent again because the fetch started at the newest stored call's minute.
    bool fetchedAgain(const QString& number, const QDateTime& time);

    TdmTele& m_dm;
    std::unique_ptr<platform::ClockSetter> m_clock;
    TTeleSocket m_link;
    TfrmVeskMain* m_window = nullptr;
    bool m_connecting = false;
    QDateTime m_storedUntil;  // the newest stored call when the last fetch was asked for
};

// Fills the network hooks; the returned client lives as long as the program.
std::unique_ptr<NetworkClient> installNetworkHooks(VeskMainHooks& hooks, TdmTele& dm,
                                                   std::unique_ptr<platform::ClockSetter> clock = {});
