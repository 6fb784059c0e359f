// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringwatch/boxcontrol.h"

#include <functional>

namespace boxlink {
class TTeleComport;
}

// The service's box session as the TCP server drives it. The session announces its calls through
// the server, so the server is made first and the session attached once it exists; until then the
// box counts as closed and every command fails.
class TeleComportBoxControl : public BoxControl {
public:
    explicit TeleComportBoxControl(boxlink::TTeleComport* box = nullptr) : m_box(box) {}
    void attach(boxlink::TTeleComport* box) { m_box = box; }
    // The port name the settings hold. The link knows its name only once it was opened; until then
    // "get port" answers this, the port the next "open" will use.
    void setStoredPortName(std::function<QString()> stored) { m_storedPortName = std::move(stored); }

    QString portName() const override;
    bool isSerialOpen() const override;
    bool open() override;
    void checkStoredCalls() override;
    void closeSerial() override;
    bool dialNumber(const QString& number) override;
    bool setPortName(const QString& name) override;
    QString showBoxVersion() override;

private:
    boxlink::TTeleComport* m_box;
    std::function<QString()> m_storedPortName;
};
