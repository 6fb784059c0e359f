// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/clocksetter.h"
#include "ringdesk/core/desklink.h"
#include "ringdesk/core/telesocket.h"

#include <QDateTime>

#include <functional>
#include <memory>

class QWidget;
class TdmTele;
class TfrmVeskMain;

// The listening service over the network: its link and the main window's network commands.
class NetworkDeskLink : public DeskLink {
public:
    // clock: what sets the computer's time to the service's; null: the system's.
    explicit NetworkDeskLink(TdmTele& dm, std::unique_ptr<platform::ClockSetter> clock = {});
    ~NetworkDeskLink() override;

    TTeleSocket& link() { return m_link; }

    // The main window is built: calls and log lines go to it, its network menu is shown; connect at
    // once when the settings say so, else only "连接服务器" is offered.
    void attach(TfrmVeskMain& window);

    Status status() const override;
    Edition edition() const override;
    void openLine() override;
    void closeLine() override;
    void changePort(bool serialSetup) override;
    void showVersion() override;
    void dial(const QString& number) override;
    // 501 … 505: connect, disconnect, settings, test, the service's time.
    void serviceCommand(int tag) override;
    void checkConnection() override;

    // Asks the service for the calls after the newest stored one; false when the link never came up.
    bool ReadSinceLast();
    // 302 / 305: the service's box port.
    void RemotePortChange();

    // The settings dialog; tests replace it. True on OK with the three texts.
    std::function<bool(QWidget* owner, QString& address, QString& port, QString& interval)> setupDialog;

private:
    QString text(const QString& key, const QString& def) const;
    // Sends a request to the service and logs its answer.
    void logRequest(const QString& command);
    // A call the service sent again because the fetch started at the newest stored call's minute.
    bool fetchedAgain(const QString& number, const QDateTime& time);

    TdmTele& m_dm;
    std::unique_ptr<platform::ClockSetter> m_clock;
    TTeleSocket m_link;
    TfrmVeskMain* m_window = nullptr;
    bool m_connecting = false;
    QDateTime m_storedUntil;  // the newest stored call when the last fetch was asked for
};

