// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxport.h"
#include "boxlink/protocol/boxreceiver.h"
#include "boxlink/protocol/boxrecord.h"
#include "boxlink/boxsessionhooks.h"
#include "boxlink/boxsessionpolicy.h"
#include "boxlink/portsettings.h"

#include <deque>
#include <functional>
#include <memory>

#include <QDateTime>
#include <QObject>
#include <QString>

class QTimer;
class TUSB;

namespace platform {
class Ch375Library;
}

namespace boxlink {

class SerialBoxPort;
class SerialLink;
class UsbLink;

// What a box session is built from. Fields an owner does not have stay null; the session then skips
// that step.
struct TeleComportParts {
    BoxSessionPolicy* policy = nullptr;            // what the owning program does; required
    PortSettingsStore* settingsStore = nullptr;    // the section of the port settings
    PortSettingNames settingNames;                 // by system language
    platform::Ch375Library* usbLibrary = nullptr;  // null: the libusb binding
    TUSB* usbWatcher = nullptr;                    // its callbacks are set to HandleUsbChange
    BoxSessionUi* ui = nullptr;

    bool sendNoAuto = true;            // ringwatch: SendNoAuto as read at start
    BoxSessionOwner* owner = nullptr;  // ringdesk: OwnerWindow; may also be set later

    // The PC clock and the exchanges' monotonic clock (tests inject their own).
    std::function<QDateTime()> now;
    MonotonicClock exchangeClock;
    std::function<void(int ms)> sleep;  // the client's wait before it retries a USB box
};

// The box session: owns the link to the caller-ID box (serial, or USB boxes), turns the box's
// records into calls for its owner and carries out the box commands. One per program that owns a
// box; what the service and the client do differently comes from their BoxSessionPolicy.
// Everything runs on the thread that created it (the main thread).
class TTeleComport : public QObject {
    Q_OBJECT
public:
    explicit TTeleComport(TeleComportParts parts, QObject* parent = nullptr);
    ~TTeleComport() override;

    bool ChoosePort();
    // Service: whether the link is open afterwards. Client: the same, for tests; ignored by the client.
    bool Open();
    // Service: always false.
    bool Close();
    // Service only.
    bool SetPortName(const QString& name);
    // Service: the open state before the call.
    bool SetupPort();
    int CheckLine();
    int Dial(const QString& digits);  // 0 success, -1 failure
    int QueryStoredCount();
    int UploadStored();
    void CheckStoredCalls();
    // Service only.
    bool DialNumber(const QString& text);
    void DeliverCall(const QString& number, const QDateTime& time);        // service
    void DeliverCall(const QString& number, const std::string& dateText);  // client
    void HandleUsbChange();
    QString ShowBoxVersion();

    // Fields the owners read or set.
    bool SendNoAuto = true;                  // service
    QString LastText;                        // client
    QDateTime LastTime;                      // client
    BoxSessionOwner* OwnerWindow = nullptr;  // client

    bool AckMode() const { return m_receiver.ackMode(); }
    SerialLink& Port() { return *m_port; }
    UsbLink& Usb() { return *m_usb; }
    bool UsbOpen() const;
    int UsbCount() const;
    // RecvBuffer and AckBuffer with the acknowledgement mode.
    const BoxReceiver& receiver() const { return m_receiver; }

    // The session's clock, and a text translated by its dialogs (for the policies).
    QDateTime now() const;
    QString translate(const QString& key, const QString& def) const;

private:
    bool applyStoredSettings(const QString& name);
    // False, with the reason shown, when the store refused the value.
    bool storePortName(const QString& name);
    bool storeSettings(const std::function<void()>& write);
    void receiveTaken(const SerialBoxPort& port);
    void onSerialReceived(int count);
    void onUsbReceived(const QByteArray& bytes);
    void arrive(const QByteArray& bytes, ReceivePath path);
    void takeRecords(Taken taken);
    void onLinePaused();
    void reportDropped();
    void handleRecord(const BoxRecord& record);
    void afterOpen();
    void afterClose();
    void onDeviceLost(const QString& reason);
    void showMessage(const QString& key, const QString& text);

    TeleComportParts m_parts;
    BoxSessionPolicy& m_policy;
    const PortRules m_rules;
    PortSettings m_settings;
    std::unique_ptr<platform::Ch375Library> m_ownUsbLibrary;
    SerialLink* m_port;
    UsbLink* m_usb;
    BoxReceiver m_receiver;
    // A record start still incomplete after this long without a byte will not be completed.
    static constexpr int kLinePauseMs = 300;
    QTimer* m_linePause;
    std::size_t m_droppedBytes = 0;  // in the current episode of a broken line
    std::deque<BoxRecord> m_undelivered;
    bool m_delivering = false;
};

}  // namespace boxlink
