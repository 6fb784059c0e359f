#pragma once

#include "boxlink/boxsessionhooks.h"
#include "boxlink/portsettingsstore.h"
#include "boxlink/seriallink.h"

#include <functional>
#include <vector>

#include <QDateTime>
#include <QMap>
#include <QStringList>

// Stand-ins for everything a box session talks to, recording what it was told.
namespace sessiontest {

class MemoryStore : public boxlink::PortSettingsStore {
public:
    QString readValue(const QString& key, const QString& def) override { return values.value(key, def); }
    void writeValue(const QString& key, const QString& value) override { values[key] = value; }
    QMap<QString, QString> values;
};

struct Call {
    QString number;
    QDateTime time;
};

class FakeArea : public boxlink::SharedCallArea {
public:
    int addCall(const QString& number, const QDateTime& time) override
    {
        calls.push_back({number, time});
        return std::min<int>(static_cast<int>(calls.size()), 100);
    }
    int32_t clientHandle() override { return handle; }
    void setComportState(int32_t state) override { comportState = state; }
    void setComPort(int32_t port) override { comPort = port; }

    std::vector<Call> calls;
    int32_t handle = 0;
    int32_t comportState = 0;
    int32_t comPort = -99;
};

class FakeNotifier : public boxlink::WindowNotifier {
public:
    void notify(int32_t handle, int code) override { notices.push_back({handle, code}); }
    std::vector<std::pair<int32_t, int>> notices;
};

class FakeAnnouncer : public boxlink::CallAnnouncer {
public:
    void sendToAll(const QString& text) override { texts << text; }
    QStringList texts;
};

// The client's main window: records each notice with what it reads from the session then.
class FakeOwner : public boxlink::BoxSessionOwner {
public:
    std::function<void(int)> onNotice;
    void boxNotice(int code) override
    {
        codes.push_back(code);
        if (onNotice)
            onNotice(code);
    }
    std::vector<int> codes;
};

class FakeDigits : public boxlink::DigitSender {
public:
    void sendDigits(const QString& digits) override { sent << digits; }
    QStringList sent;
};

class FakeUi : public boxlink::BoxSessionUi {
public:
    bool editPortName(QString& name) override
    {
        shownFor << name;
        if (!confirm)
            return false;
        name = answer;
        return true;
    }
    bool choosePortAfterFailure(QString& name, const QString& reason) override
    {
        reasons << reason;
        return editPortName(name);
    }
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
