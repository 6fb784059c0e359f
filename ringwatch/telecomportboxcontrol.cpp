// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/telecomportboxcontrol.h"

#include "boxlink/seriallink.h"
#include "boxlink/telecomport.h"

QString TeleComportBoxControl::portName() const
{
    // Falls back to the stored name when no box is attached or the link reports an empty name. For
    // example, before the first open this gives the settings' port rather than an empty answer.
    const QString name = m_box ? m_box->Port().portName() : QString();
    if (name.isEmpty() && m_storedPortName) {
        return m_storedPortName();
    }
    return name;
}

bool TeleComportBoxControl::isSerialOpen() const
{
    // False while no box is attached, so a detached control always reads as closed.
    return m_box && m_box->Port().isOpen();
}

bool TeleComportBoxControl::open()
{
    // Every command below fails, or does nothing, while no box is attached, in the same way as
    // this one.
    return m_box && m_box->Open();
}

void TeleComportBoxControl::checkStoredCalls()
{
    if (m_box) {
        m_box->CheckStoredCalls();
    }
}

void TeleComportBoxControl::closeSerial()
{
    // The serial port only: a USB link stays as it is.
    if (m_box) {
        m_box->Port().close();
    }
}

bool TeleComportBoxControl::dialNumber(const QString& number)
{
    return m_box && m_box->DialNumber(number);
}

bool TeleComportBoxControl::setPortName(const QString& name)
{
    return m_box && m_box->SetPortName(name);
}

QString TeleComportBoxControl::showBoxVersion()
{
    // An empty string stands for "no box attached" here, the same as an empty version answer.
    return m_box ? m_box->ShowBoxVersion() : QString();
}
