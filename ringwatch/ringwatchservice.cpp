// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/ringwatchservice.h"

#include "boxlink/portname.h"
#include "boxlink/seriallink.h"
#include "boxlink/telecomport.h"
#include "common/inifile.h"
#include "netproto/replies.h"
#include "platform/instancelock.h"
#include "platform/langid.h"
#include "platform/usbwatcher.h"
#include "platform/windowendpoint.h"
#include "ringshare/ringshare.h"
#include "ringwatch/logsink.h"
#include "ringwatch/outputs/outputsettings.h"
#include "ringwatch/servicesettings.h"

namespace {

// The lock name shared by every start of the service.
constexpr const char* kInstanceName = "Ringwatch";

}  // namespace

// m_queue and m_boxControl are declared before m_server, so both exist when the server is built
// from them.
RingwatchService::RingwatchService(QObject* parent) : QObject(parent), m_server(m_queue, m_boxControl)
{
    // The server's listening changes reach the window as socketStateChanged.
    connect(&m_server, &TZozoVovoroSocket::listeningChanged, this, &RingwatchService::socketStateChanged);
    // The NCID port follows the native server's switches and reads its settings at each start.
    connect(&m_server, &TZozoVovoroSocket::listeningChanged, this, [this](bool listening) {
        // The NCID settings are read from the file at each start, so edits made while stopped
        // apply on the next start.
        if (listening)
            m_ncid.start(NcidServer::settingsFrom(ServiceSettings::read()));
        else
            m_ncid.stop();
    });
    // Runs inside the policy's deliverCall, after the area and the TCP clients: first the NCID
    // clients, then the outputs.
    m_policy.setCallListener([this](const AnnouncedCall& call) {
        m_ncid.announce(call);
        m_outputs.dispatch(call);
    });
    // Output lines go through log(), which drops them while m_log is null.
    m_outputs.setLog([this](const QString& line) { log(line); });
}

RingwatchService::~RingwatchService()
{
    shutdown();
}

bool RingwatchService::claimInstance()
{
    // The lock is made once and kept, so a later call retries the same lock.
    if (!m_lock) {
        m_lock = std::make_unique<platform::InstanceLock>(kInstanceName);
    }
    return m_lock->tryAcquire();
}

RingwatchService::StartResult RingwatchService::start(const Hooks& hooks)
{
    // start claims the lock itself; a claimInstance call before it finds the lock already held.
    if (!claimInstance()) {
        return StartResult::AlreadyRunning;
    }
    // Set before the first log line, or "Start: " would be dropped.
    m_log = hooks.log;
    // Set before any ServiceSettings::read, so every read below goes to the service's file.
    SetIniFileName(ServiceSettings::kFileName);
    log(QStringLiteral("Start: ") + now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));

    // Zero means failure: the start ends before endpoint, box and server exist, and m_areaOpen
    // stays false, so shutdown leaves the area alone.
    if (OpenMapFile() == 0) {
        log(QStringLiteral("Shared call area: %1").arg(QString::fromUtf8(GetShareLastError())));
        return StartResult::AreaFailed;
    }
    m_areaOpen = true;
    // The queue starts empty (the state fields keep their values), except after a crash: calls that
    // were queued then and not yet taken by a program that kept the area open are still owed.
    if (m_lock->previousHolderCrashed() && CountShareData() > 0) {
        log(QStringLiteral("The last run ended without stopping: %1 queued calls kept").arg(CountShareData()));
    } else {
        ClearShareData();
    }

    // The endpoint routes window messages to handleMessage; its handle is stored in the area and
    // published through the lock so requesters can find it.
    m_endpoint = std::make_unique<platform::WindowEndpoint>(
        [this](uint32_t message, intptr_t wParam, intptr_t lParam) {
            return handleMessage(message, wParam, lParam);
        });
    SetServerHandle(static_cast<int32_t>(m_endpoint->handle()));
    m_lock->publishHandle(m_endpoint->handle());

    const ServiceSettings settings = ServiceSettings::read();
    // The setting names, and with them the section the port store uses, follow the system
    // language.
    m_names = boxlink::portSettingNames(platform::systemLanguageId());
    m_store = std::make_unique<boxlink::IniPortSettingsStore>(m_names.section);
    if (hooks.watchUsb) {
        m_usbWatcher = std::make_unique<TUSB>();
    }

    boxlink::TeleComportParts parts;
    parts.policy = &m_policy;
    parts.settingsStore = m_store.get();
    parts.settingNames = m_names;
    parts.usbLibrary = hooks.usbLibrary;
    parts.usbWatcher = m_usbWatcher.get();
    parts.ui = hooks.ui;
    parts.sendNoAuto = settings.sendNoAuto;
    m_box = std::make_unique<boxlink::TTeleComport>(std::move(parts));
    // Attached once the box exists; shutdown detaches it before the box is destroyed.
    m_boxControl.attach(m_box.get());
    // A device that goes away closes the link by itself: the port actions follow.
    connect(&m_box->Port(), &boxlink::SerialLink::deviceLost, this,
            [this] { emit portStateChanged(portOpen()); });
    // The stored name is read each time the lambda runs, not once here.
    m_boxControl.setStoredPortName([this] { return m_store->readValue(m_names.portName, QString()); });

    // Started before the automatic open, whose CheckStoredCalls may already deliver calls to them.
    m_outputs.start(OutputSettings::read(), settings.ncidLineId);
    if (settings.openComportAuto) {
        openPort();
    }
    if (settings.useSocket) {
        // Only a server started here writes to the log; one started later keeps none.
        m_server.setLog(m_log);
        m_ncid.setLog(m_log);
        m_server.StartListen();
    }
    return StartResult::Started;
}

void RingwatchService::shutdown()
{
    // The pointer and m_areaOpen checks let this run after a failed start and again from the
    // destructor.
    if (m_box) {
        m_box->Close();
    }
    m_server.StopListen();
    m_outputs.stop();
    // The logs are detached only after the server and outputs have stopped, so their stop lines
    // are still logged.
    m_server.setLog(nullptr);
    m_ncid.setLog(nullptr);
    if (m_areaOpen) {
        // Requesters must not go on sending to a handle nobody serves; a newer instance that
        // already registered its own keeps it.
        if (m_endpoint && ReadServerHandle() == static_cast<int32_t>(m_endpoint->handle())) {
            SetServerHandle(0);
        }
        // The handle is cleared before the area closes, while it can still be written.
        CloseMapFile();
        m_areaOpen = false;
    }
    m_endpoint.reset();
    // Detached before m_box is reset, so the box control holds no pointer to a destroyed box.
    m_boxControl.attach(nullptr);
    m_box.reset();
    m_usbWatcher.reset();
    m_log = nullptr;
}

intptr_t RingwatchService::handleMessage(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    (void)wParam;
    // Only WM_USER is handled, with the request code in lParam; wParam is ignored and the result
    // is always 0.
    if (message == platform::WM_USER) {
        handleControlRequest(static_cast<int>(lParam));
    }
    return 0;
}

void RingwatchService::handleControlRequest(int code)
{
    // Requests before start or after shutdown do nothing.
    if (!m_box) {
        return;
    }
    switch (code) {
    case RINGSHARE_REQUEST_CLOSE_COMPORT:
        m_box->Close();
        emit portStateChanged(false);
        break;
    case RINGSHARE_REQUEST_OPEN_COMPORT:
        // Unlike openPort, no CheckStoredCalls follows this open.
        emit portStateChanged(m_box->Open());
        break;
    case RINGSHARE_REQUEST_CHANGE_COMPORT: {
        // Port 0 in the area means choosing through the setup dialog; 3 becomes the name "COM3".
        const int port = ReadComPort();
        if (port == 0) {
            m_box->SetupPort();
        } else {
            m_box->SetPortName(QStringLiteral("COM%1").arg(port));
        }
        // The state is read back from the area, where the session policy writes -1 for open and 0
        // for closed.
        emit portStateChanged(GetComportState() != 0);
        break;
    }
    case RINGSHARE_REQUEST_CLOSE_SOCKET:
        m_server.StopListen();
        break;
    case RINGSHARE_REQUEST_OPEN_SOCKET:
        m_server.StartListen();
        break;
    case RINGSHARE_REQUEST_CHANGE_SOCKET_PORT:
        // The new port number is taken from the area.
        m_server.ChangeListenPort(ReadSocketPort());
        break;
    case RINGSHARE_REQUEST_DIAL:
        // The number to dial is the one requesters stored in the area.
        m_box->DialNumber(m_queue.dialNumber());
        break;
    case RINGSHARE_REQUEST_SHOW_VERSION:
        m_box->ShowBoxVersion();
        break;
    default:
        break;  // RINGSHARE_REQUEST_CHANGE_SOCKET_ADDRESS and anything else: nothing
    }
}

bool RingwatchService::openPort()
{
    if (!m_box) {
        return false;
    }
    const bool open = m_box->Open();
    emit portStateChanged(open);
    if (open) {
        m_box->CheckStoredCalls();
    }
    return open;
}

void RingwatchService::closePort()
{
    if (m_box) {
        m_box->Close();
    }
    emit portStateChanged(false);
}

bool RingwatchService::choosePortAndOpen()
{
    // No box, or a cancelled choice: the current state is returned without a signal.
    if (!m_box || !m_box->ChoosePort()) {
        return portOpen();
    }
    const bool open = m_box->Open();
    emit portStateChanged(open);
    return open;
}

bool RingwatchService::setupPort()
{
    if (m_box) {
        m_box->SetupPort();
    }
    const bool open = portOpen();
    emit portStateChanged(open);
    return open;
}

bool RingwatchService::portOpen() const
{
    if (!m_box) {
        return false;
    }
    // A USB box is named kUsbSerialName; its state comes from UsbOpen, not from the serial port.
    if (m_box->Port().portName() == QLatin1String(boxlink::kUsbSerialName)) {
        return m_box->UsbOpen();
    }
    return m_box->Port().isOpen();
}

QString RingwatchService::portName() const
{
    return m_boxControl.portName();
}

void RingwatchService::startServer()
{
    m_server.StartListen();
}

void RingwatchService::stopServer()
{
    m_server.StopListen();
}

bool RingwatchService::serverListening() const
{
    return m_server.isListening();
}

void RingwatchService::applySettings(bool useSocket, bool sendNoAuto)
{
    const bool wasListening = m_server.isListening();
    if (wasListening) {
        m_server.StopListen();
    }
    // A running server is stopped and started again; a stopped one starts only when useSocket is
    // set.
    if (wasListening || useSocket) {
        m_server.StartListen();
    }
    // m_box is set only by a successful start, so the outputs restart only then.
    if (m_box) {
        m_box->SendNoAuto = sendNoAuto;
        // The outputs page may have changed: the outputs start again as the file now says.
        m_outputs.start(OutputSettings::read(), ServiceSettings::read().ncidLineId);
    }
}

void RingwatchService::testCall(const QString& number)
{
    if (m_box) {
        // Delivered as if the box had reported it, stamped with now(), so it takes the same path
        // as a real call.
        m_box->DeliverCall(number, now());
    }
}

void RingwatchService::sendText(const QString& text)
{
    m_server.SendToAll(text);
}

void RingwatchService::checkClients()
{
    m_server.SendToAll(netproto::checkConnected());
}

QStringList RingwatchService::clientAddresses() const
{
    return m_server.connectionAddresses();
}

uint32_t RingwatchService::endpointHandle() const
{
    // 0 before start and after shutdown.
    return m_endpoint ? m_endpoint->handle() : 0;
}

void RingwatchService::log(const QString& line)
{
    if (m_log) {
        m_log->addLine(line);
    }
}

QDateTime RingwatchService::now() const
{
    // Tests set m_clock to fix the time; otherwise the current local time.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}
