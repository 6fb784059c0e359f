// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionhooks.h"
#include "boxlink/boxsessionpolicy.h"
#include "boxlink/portname.h"
#include "boxlink/telecomport.h"
#include "boxlink/portsettingsstore.h"
#include "boxlink/seriallink.h"

#include <functional>
#include <vector>

#include <QDateTime>
#include <QMap>
#include <QStringList>

// Stand-ins for everything a box session talks to, recording what it was told.
namespace sessiontest {

// Keeps settings in a map: readValue returns def for an absent key. Tests preload and inspect
// values directly.
class MemoryStore : public boxlink::PortSettingsStore {
public:
    QString readValue(const QString& key, const QString& def) override { return values.value(key, def); }
    void writeValue(const QString& key, const QString& value) override { values[key] = value; }
    QMap<QString, QString> values;
};

// Copy of the BoxCall fields the session tests compare, so a call can be kept after the BoxCall is
// gone.
struct Call {
    QString number;
    QDateTime time;
    QString name;
    bool keyedDigits = false;
};

// The service's side of a session, as far as the session itself decides it: which calls it delivers
// and which port state and number it reports. (What the service then does with them is ringwatch's.)
class FakeServicePolicy : public boxlink::BoxSessionPolicy {
public:
    // Appends each delivered call, so the vector's order is the order of delivery.
    void deliverCall(boxlink::TTeleComport&, const boxlink::BoxCall& call) override
    {
        calls.push_back({call.number, call.time, call.name, call.keyedDigits});
    }
    // comportState mirrors the open state as the tests expect it: -1 after open, 0 after close.
    void afterOpen(boxlink::TTeleComport&) override { comportState = -1; }
    void afterClose(boxlink::TTeleComport&) override { comportState = 0; }
    bool selectsUsb(const QString& storedName) const override { return boxlink::isUsbPortName(storedName); }
    // The state is taken from UsbOpen at the moment of the change, and each change is counted.
    void usbChanged(boxlink::TTeleComport& session) override
    {
        comportState = session.UsbOpen() ? -1 : 0;
        ++usbChanges;
    }
    void portState(int32_t state) override { comportState = state; }
    void portNumber(int32_t number) override { comPort = number; }

    std::vector<Call> calls;
    int32_t comportState = 0;
    int32_t comPort = -99;
    int usbChanges = 0;
};

// The client's main window: records each notice with what it reads from the session then.
class FakeOwner : public boxlink::BoxSessionOwner {
public:
    // Called after the code is recorded, so a test can read the session's LastText and LastTime as
    // they stand at that notice.
    std::function<void(int)> onNotice;
    void boxCall(const boxlink::BoxCall& call) override
    {
        lastCall = {call.number, call.time};
        notice(boxlink::kNoticeCall);
    }
    void boxPortState(const QString& line) override
    {
        lastLine = line;
        notice(boxlink::kNoticePortState);
    }
    void boxUsbChanged() override { notice(boxlink::kNoticeUsbChange); }
    std::vector<int> codes;
    std::pair<QString, QDateTime> lastCall;
    QString lastLine;

private:
    // Each callback funnels through here, so codes keeps the order of every notice.
    void notice(int code)
    {
        codes.push_back(code);
        if (onNotice)
            onNotice(code);
    }
};

class FakeDigits : public boxlink::DigitSender {
public:
    void sendDigits(const QString& digits) override { sent << digits; }
    QStringList sent;
};

class FakeUi : public boxlink::BoxSessionUi {
public:
    // Records the name shown. Without confirm it leaves name untouched and returns false, as a
    // cancel would; otherwise it hands back answer.
    bool editPortName(QString& name) override
    {
        shownFor << name;
        if (!confirm)
            return false;
        name = answer;
        return true;
    }
    // Records the failure reason, then behaves like editPortName.
    bool choosePortAfterFailure(QString& name, const QString& reason) override
    {
        reasons << reason;
        return editPortName(name);
    }
    // setup lets a test change the link settings as the dialog would.
    void setupSerialPort(boxlink::SerialLink& link) override
    {
        ++setupShown;
        if (setup)
            setup(link);
    }
    QString showBoxVersion(const QString& portName) override
    {
        versionFor << portName;
        return version;
    }
    // Stored as key|text, so a message with an empty key reads as "|" followed by the text.
    void showMessage(const QString& key, const QString& text) override { messages << key + "|" + text; }
    void notice(const QString& text) override { notices << text; }

    bool confirm = false;
    QString answer;
    QStringList shownFor;
    QStringList reasons;
    int setupShown = 0;
    std::function<void(boxlink::SerialLink&)> setup;
    QStringList versionFor;
    QString version;
    QStringList messages;
    QStringList notices;
};

}  // namespace sessiontest
