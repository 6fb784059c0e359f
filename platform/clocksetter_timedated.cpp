// SPDX-License-Identifier: GPL-3.0-or-later
// The clock through systemd-timedated (org.freedesktop.timedate1.SetTime) on the system bus.
#include "platform/clocksetter.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace platform {
namespace {

// On each call it uses the system bus, sends SetTime with microseconds since the epoch, blocks for
// the reply, and then keeps the error text or clears it.
class TimedatedClockSetter : public ClockSetter {
public:
    bool setClock(std::chrono::system_clock::time_point when) override
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected()) {
            m_error = "no system bus";
            return false;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("/org/freedesktop/timedate1"),
            QStringLiteral("org.freedesktop.timedate1"), QStringLiteral("SetTime"));
        // A time point 1.5 s after the epoch gives 1500000.
        const qint64 usec =
            std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
        // Absolute time; not interactive: a missing right is a refusal, never a password prompt.
        call << QVariant::fromValue(usec) << false << false;
        // Blocks up to 10000 ms. A call that gets no answer comes back as an error reply and so
        // answers false.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
        if (reply.type() == QDBusMessage::ErrorMessage) {
            m_error = (reply.errorName() + QStringLiteral(": ") + reply.errorMessage()).toStdString();
            return false;
        }
        // Cleared on success, so error() describes only the latest failed call.
        m_error.clear();
        return true;
    }
    std::string error() const override { return m_error; }

private:
    std::string m_error;
};

}  // namespace

std::unique_ptr<ClockSetter> createClockSetter()
{
    // Each call gives an independent setter with its own error text.
    return std::make_unique<TimedatedClockSetter>();
}

}  // namespace platform
