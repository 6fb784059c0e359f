// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

// A network receipt printer on loopback: every connection is one job's bytes.
class PrinterListener : public QObject {
public:
    PrinterListener();
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray>& jobs() { return m_jobs; }  // connections that have ended
    bool waitForJobs(int count, int ms = 20000);

private:
    QTcpServer m_server;
    QList<QByteArray> m_jobs;
};

// A cupsd of the test in its own folder, listening on a Unix socket there, with one raw queue whose
// device is a socket:// listener of the test; CUPS_SERVER points at it.
class PrivateCupsd {
public:
    PrivateCupsd();
    ~PrivateCupsd();
    bool available() const { return m_available; }  // cupsd is installed
    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString queue() const { return QStringLiteral("ticketq"); }
    PrinterListener& printer() { return m_printer; }
    // Runs an administration program of CUPS (lpadmin, cupsreject …) against this server.
    bool admin(const QString& program, QStringList arguments);

private:
    QTemporaryDir m_dir;
    QProcess m_cupsd;
    PrinterListener m_printer;
    bool m_available = false;
    bool m_ok = false;
    QString m_error;
};
