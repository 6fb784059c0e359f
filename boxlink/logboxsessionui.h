// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionhooks.h"

#include <functional>

namespace boxlink {

// The box session's dialogs for a program without a display: each becomes one log line and the
// answer a cancelled dialog would give.
class LogBoxSessionUi : public BoxSessionUi {
public:
    using LogLine = std::function<void(const QString& line)>;
    explicit LogBoxSessionUi(LogLine log);

    bool editPortName(QString& name) override;
    bool choosePortAfterFailure(QString& name, const QString& reason) override;
    void setupSerialPort(SerialLink& link) override;
    QString showBoxVersion(const QString& portName) override;
    void showMessage(const QString& key, const QString& text) override;
    void notice(const QString& text) override;

private:
    LogLine m_log;
};

}  // namespace boxlink
