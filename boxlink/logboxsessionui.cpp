// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/logboxsessionui.h"

#include "boxlink/seriallink.h"

namespace boxlink {

LogBoxSessionUi::LogBoxSessionUi(LogLine log) : m_log(std::move(log)) {}

// Only logs, with one line for a missing name and another for a set one; false answers as a
// cancelled dialog and leaves name as it was.
bool LogBoxSessionUi::editPortName(QString& name)
{
    m_log(name.isEmpty()
              ? QStringLiteral("Box port: no port name is set (PortName in the port settings)")
              : QStringLiteral("Box port: %1 kept; choosing another needs the settings").arg(name));
    return false;
}

bool LogBoxSessionUi::choosePortAfterFailure(QString& name, const QString& reason)
{
    // Logs the name and the reason; false leaves name unchanged.
    m_log(QStringLiteral("Box port: cannot open %1: %2").arg(name, reason));
    return false;
}

void LogBoxSessionUi::setupSerialPort(SerialLink& link)
{
    m_log(
        QStringLiteral("Box port: serial setup needs a display; %1 keeps its settings").arg(link.portName()));
}

QString LogBoxSessionUi::showBoxVersion(const QString& portName)
{
    m_log(QStringLiteral("Box version: the version window needs a display (port %1)").arg(portName));
    // An empty result, as from a cancelled version window.
    return QString();
}

void LogBoxSessionUi::showMessage(const QString& key, const QString& text)
{
    (void)key;
    m_log(text);
}

void LogBoxSessionUi::notice(const QString& text)
{
    m_log(text);
}

}  // namespace boxlink
