// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/iniportsettingsstore.h"
#include "boxlink/portsettings.h"
#include "boxlink/endpointnotifier.h"
#include "ringwatch/ncidserver.h"
#include "ringwatch/outputs/outputdispatcher.h"
#include "ringwatch/ringsharecallqueue.h"
#include "ringwatch/servicesessionpolicy.h"
#include "ringwatch/telecomportboxcontrol.h"
#include "ringwatch/zozovovorosocket.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class LogSink;
class TUSB;

namespace boxlink {
class BoxSessionUi;
class TTeleComport;
}  // namespace boxlink
namespace platform {
class Ch375Library;
class InstanceLock;
class WindowEndpoint;
}  // namespace platform

// The listening service without its windows: the single-instance lock, the shared call area, the
// window endpoint that takes control requests, the box session and the TCP server, started and
// shut down in their order. The main window and the headless program both drive one of these;
// what differs between them comes in through the log and the box session's dialogs.
class RingwatchService : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        LogSink* log = nullptr;                        // the service's log, required
        boxlink::BoxSessionUi* ui = nullptr;           // dialogs, or their log lines when headless
        platform::Ch375Library* usbLibrary = nullptr;  // null: libusb
        bool watchUsb = true;                          // a device watcher for USB boxes
    };

    enum class StartResult { Started, AlreadyRunning, AreaFailed };

    explicit RingwatchService(QObject* parent = nullptr);
    ~RingwatchService() override;

    // Takes the lock "Ringwatch". False: another instance runs, and this one ends silently.
    bool claimInstance();
    // The start-up after the lock: settings file, area, endpoint, box session, TCP server, the
    // automatic open and the server start as the settings say. The log gets "Start: " first.
    StartResult start(const Hooks& hooks);
    // Box closed, server stopped, area released; safe to call twice.
    void shutdown();
    bool started() const { return m_box != nullptr; }

    // Control requests from local programs (WM_USER, code in lParam).
    intptr_t handleMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
    void handleControlRequest(int code);

    // What the window's actions do.
    bool openPort();  // Open, then CheckStoredCalls when it opened
    void closePort();
    bool choosePortAndOpen();  // ChoosePort; when confirmed, Open
    bool setupPort();
    bool portOpen() const;
    QString portName() const;  // of the link, else the stored one
    void startServer();
    void stopServer();
    bool serverListening() const;
    // After the settings dialog closed with OK.
    void applySettings(bool useSocket, bool sendNoAuto);
    void testCall(const QString& number);
    void sendText(const QString& text);
    void checkClients();
    QStringList clientAddresses() const;

    uint32_t endpointHandle() const;
    boxlink::TTeleComport* box() { return m_box.get(); }
    TZozoVovoroSocket& server() { return m_server; }
    NcidServer& ncidServer() { return m_ncid; }
    OutputDispatcher& outputs() { return m_outputs; }

    // The clock of test calls and the start line; tests fix it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

signals:
    void portStateChanged(bool open);
    void socketStateChanged(bool listening);

private:
    void log(const QString& line);
    QDateTime now() const;

    std::unique_ptr<platform::InstanceLock> m_lock;
    LogSink* m_log = nullptr;
    std::function<QDateTime()> m_clock;
    boxlink::PortSettingNames m_names;
    std::unique_ptr<boxlink::IniPortSettingsStore> m_store;
    // A client window may take a while (its own 10-second questions); one that is hung or stopped
    // must not keep the service from hearing further calls.
    static constexpr int kClientNoticeTimeoutMs = 30000;
    boxlink::EndpointNotifier m_notifier{kClientNoticeTimeoutMs};
    RingshareCallQueue m_queue;
    TeleComportBoxControl m_boxControl;
    TZozoVovoroSocket m_server;
    NcidServer m_ncid{m_queue};  // listens while m_server does
    OutputDispatcher m_outputs;  // programs, MQTT, web hook: after the TCP clients, on their own thread
    ServiceSessionPolicy m_policy{m_queue, &m_notifier, &m_server};
    std::unique_ptr<platform::WindowEndpoint> m_endpoint;
    std::unique_ptr<TUSB> m_usbWatcher;
    std::unique_ptr<boxlink::TTeleComport> m_box;
    bool m_areaOpen = false;
};
