// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxrecord.h"
#include "boxlink/protocol/callacceptance.h"
#include "boxlink/usblink.h"

#include <cstdint>
#include <string>

#include <QDateTime>
#include <QString>

namespace boxlink {

class TTeleComport;

// One accepted call, handed over whole.
struct BoxCall {
    QString number;
    QDateTime time;
    QString name;              // the caller name of a multiple-data record; empty when none came
    bool keyedDigits = false;  // the number is digits keyed on the telephone (DTMF)
};

// How the session runs the port and the USB boxes for its owner. The defaults: one USB box, and a
// port left as the owner had it.
struct PortRules {
    UsbBoxes usbBoxes = UsbBoxes::One;
    bool closeUsbWithPort = false;  // Close() closes the USB boxes too, not only a selected USB box
    bool openAfterSetup = false;    // the port is opened after setup even when it was closed before
    bool closeUsbAtEnd = false;     // every USB device index is closed when the session goes
};

// What the program that owns a box does with what its session sees: a call, the serial port opening
// or closing, a USB box coming or going. The session keeps the link and the box's rules; the owner
// passes one of these (ClientSessionPolicy here, the service's own with ringwatch).
class BoxSessionPolicy {
public:
    virtual ~BoxSessionPolicy() = default;

    // Which records become calls, digits to type, or nothing.
    virtual AcceptanceRules acceptanceRules() const { return {}; }
    // Read once, when the session is built.
    virtual PortRules portRules() const { return {}; }
    // A call's date-time from the box's date text; `now` is the session's clock.
    virtual QDateTime callTime(const std::string& dateText, const QDateTime& now) const;
    // Just before an accepted record is delivered.
    virtual void beforeDelivery(const BoxRecord& record) { (void)record; }
    // Digits keyed on the telephone that are to be typed rather than delivered.
    virtual void typeDigits(const QString& digits) { (void)digits; }

    virtual void deliverCall(TTeleComport& session, const BoxCall& call) = 0;
    virtual void afterOpen(TTeleComport& session) = 0;
    virtual void afterClose(TTeleComport& session) = 0;
    // Whether the stored port name selects the USB box when a USB device comes or goes.
    virtual bool selectsUsb(const QString& storedName) const = 0;
    // A USB device came or went and the USB link was reopened.
    virtual void usbChanged(TTeleComport& session) = 0;

    // The link's state (-1 open, 0 closed) and port number for other programs to see.
    virtual void portState(int32_t state) { (void)state; }
    virtual void portNumber(int32_t number) { (void)number; }
};

// The box's date text as a date-time by the box's date rule, `now` giving the year and the fallback.
QDateTime boxCallTime(const std::string& dateText, const QDateTime& now);

}  // namespace boxlink
