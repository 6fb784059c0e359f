#pragma once

#include "ringwatch/boxcontrol.h"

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
};
