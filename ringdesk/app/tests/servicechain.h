// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxsimprocess.h"
#include "ringwatchprocess.h"
#include "testing/testenvironment.h"
#include "testing/waitfor.h"

#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

// The service side of network mode for a test: boxsim as the box of a `ringwatch --headless` that
// announces numbers on a free loopback port.
struct ServiceChain {
    BoxSimProcess sim;
    std::unique_ptr<RingwatchProcess> service;
    int port = 0;

    // True once the service has started with the box open and listens.
    bool start()
    {
        if (!sim.started())
            return false;
        {
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        QFile ini(QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini"));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        ini.write(QStringLiteral("[System]\nOpenComportAuto=1\nUseSocket=1\nSendNoAuto=1\nSocketPort=%1\n"
                                 "[Comport]\nPortName=%2\n")
                      .arg(port)
                      .arg(sim.devicePath())
                      .toUtf8());
        ini.close();
        service = std::make_unique<RingwatchProcess>();
        return service->started() && service->waitForLine(QStringLiteral("Start: "));
    }

    // How many calls the service has queued, asked over a connection of its own; -1 without answer.
    int queuedCalls()
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(port));
        QByteArray got;
        const auto readUntil = [&](const QByteArray& what) {
            return waitFor(
                [&] {
                    got += probe.readAll();
                    return got.contains(what);
                },
                5000);
        };
        if (!readUntil("Link Successful"))
            return -1;
        got.clear();
        probe.write("count");
        static const QRegularExpression reply(QStringLiteral("Tell No Count (\\d+)"));
        QRegularExpressionMatch match;
        if (!waitFor(
                [&] {
                    got += probe.readAll();
                    return (match = reply.match(QString::fromLatin1(got))).hasMatch();
                },
                5000))
            return -1;
        return match.captured(1).toInt();
    }

    // How many client connections the service has logged.
    int connections() { return int(service->lines().filter(QStringLiteral(" Connect...")).size()); }
};
