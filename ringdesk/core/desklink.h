// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// One call as a link hands it over.
struct DeskCall {
    QString number;
    QDateTime time;
    QString name;              // empty when the line sent none
    bool keyedDigits = false;  // the number is digits keyed on the telephone
};

// What a link tells the main window; called on the main thread, synchronously.
class DeskLinkListener {
public:
    virtual ~DeskLinkListener() = default;
    // show: the call is shown and handled in full; false: an earlier call of a batch, only stored.
    virtual void linkCall(const DeskCall& call, bool show) = 0;
    // A line for the run log on screen (port opened, a reply of the service, …).
    virtual void linkLine(const QString& line) = 0;
    // The link's state changed (a USB box came or went, the connection ended): refresh the status.
    virtual void linkChanged() = 0;
};

// Where the desk's calls come from and where its commands go: the box on this computer or the
// listening service over the network. Chosen once at start; the main window only talks to this.
class DeskLink {
public:
    struct Status {
        bool usable = false;
        int usbDevices = 0;  // USB boxes ready (a box link only)
        // The status text when the link is not usable, with its translation key.
        QString downKey;
        QString downText;
    };

    virtual ~DeskLink() = default;

    virtual Status status() const = 0;
    // The edition shown in the about box after the version: its translation key and built-in text.
    struct Edition {
        QString key;
        QString text;
    };
    virtual Edition edition() const = 0;
    // A serial box whose port settings and version window make sense.
    virtual bool hasSerialBox() const { return false; }

    // "打开端口" / "关闭端口": the box's port, here or at the service.
    virtual void openLine() = 0;
    virtual void closeLine() = 0;
    // The state-word window may change the port: the line is let go while it is open.
    virtual void releaseForSettings() {}
    virtual void retakeAfterSettings() {}
    // The port commands: serialSetup for the serial settings, else the choice of port.
    virtual void changePort(bool serialSetup) = 0;
    // The box's version, shown or logged.
    virtual void showVersion() = 0;
    virtual void dial(const QString& number) = 0;
    // The service's commands (connect, disconnect, settings, test, time); a box link has none.
    virtual void serviceCommand(int tag) { (void)tag; }
    // The periodic check: a link that fell reconnects.
    virtual void checkConnection() {}
};
