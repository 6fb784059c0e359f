// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the TCP server needs of the box session. The service adapts its box session to it; tests
// use a fake.
class BoxControl {
public:
    virtual ~BoxControl() = default;

    virtual QString portName() const = 0;  // "COM1" …, "COM0" for a USB box
    virtual bool isSerialOpen() const = 0;
    virtual bool open() = 0;  // true when the box port could be opened
    virtual void checkStoredCalls() = 0;
    virtual void closeSerial() = 0;  // closes the serial port only; a USB link is not touched
    virtual bool dialNumber(const QString& number) = 0;
    virtual bool setPortName(const QString& name) = 0;  // true when the session could switch
    virtual QString showBoxVersion() = 0;               // modal; the text it returns, may be empty
};
