// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QDateTime>
#include <QString>

// What the box session talks to besides the box. Each owner passes what it has; tests fake them.
namespace boxlink {

class SerialLink;
struct BoxCall;

// Notices to the owner: WM_USER with wParam 0 and one of these codes in lParam.
inline constexpr int kNoticeCall = 100;       // a call was accepted
inline constexpr int kNoticePortState = 102;  // client: the serial port opened or closed
inline constexpr int kNoticeUsbChange = 103;  // a USB device came or went and the USB link was reopened

// The client's side of its session, in the same process: told by a direct call, synchronously,
// with what the notice is about.
class BoxSessionOwner {
public:
    virtual ~BoxSessionOwner() = default;
    virtual void boxCall(const BoxCall& call) = 0;       // kNoticeCall
    virtual void boxPortState(const QString& line) = 0;  // kNoticePortState
    virtual void boxUsbChanged() = 0;                    // kNoticeUsbChange
};

// Sends WM_USER with a notice code to a window handle, possibly of another process, and waits until
// it was handled there.
class WindowNotifier {
public:
    virtual ~WindowNotifier() = default;
    virtual void notify(int32_t handle, int code) = 0;
};

// The service's TCP server: one text to every connected client.
class CallAnnouncer {
public:
    virtual ~CallAnnouncer() = default;
    virtual void sendToAll(const QString& text) = 0;
};

// The client's keyboard sending of digits keyed on the telephone.
class DigitSender {
public:
    virtual ~DigitSender() = default;
    virtual void sendDigits(const QString& digits) = 0;
};

// Dialogs and messages. The widget program shows windows; the headless service writes log lines.
class BoxSessionUi {
public:
    virtual ~BoxSessionUi() = default;
    // The port-choice dialog: true with name replaced when the user confirmed.
    virtual bool editPortName(QString& name) = 0;
    // The serial port `name` could not be opened for `reason`: the port-choice dialog again, by default.
    virtual bool choosePortAfterFailure(QString& name, const QString& reason)
    {
        (void)reason;
        return editPortName(name);
    }
    // The serial setup dialog on the link; whatever the user did, the link holds the result.
    virtual void setupSerialPort(SerialLink& link) = 0;
    // The version window on its own serial link for portName; the version text shown, or empty.
    virtual QString showBoxVersion(const QString& portName) = 0;
    // A message box with an OK button. key is the translation key, empty for untranslated texts.
    virtual void showMessage(const QString& key, const QString& text) = 0;
    // A report that must not wait for anyone (a log line, a status text, a window that does not
    // block): the session goes on at once. Nothing by default.
    virtual void notice(const QString& text) { (void)text; }
    // A translated text (the service has none: the default).
    virtual QString translate(const QString& key, const QString& def)
    {
        (void)key;
        return def;
    }
};

}  // namespace boxlink
