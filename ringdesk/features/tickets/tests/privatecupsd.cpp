// SPDX-License-Identifier: GPL-3.0-or-later
#include "privatecupsd.h"

#include "testing/waitfor.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>

#include <csignal>
#include <sys/prctl.h>

PrinterListener::PrinterListener()
{
    // Port 0 lets the system choose. A port of 0 afterwards means listening failed, which
    // PrivateCupsd checks.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            // Each connection gets its own buffer, and a job counts only once the connection
            // closes.
            auto* bytes = new QByteArray;
            // The socket is the context, so this connection ends when the socket is deleted.
            connect(socket, &QTcpSocket::readyRead, socket, [socket, bytes] { *bytes += socket->readAll(); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, bytes] {
                *bytes += socket->readAll();
                m_jobs.append(*bytes);
                delete bytes;
                socket->deleteLater();
            });
        }
    });
}

// Polls until count jobs have arrived or ms pass.
bool PrinterListener::waitForJobs(int count, int ms)
{
    return waitFor([&] { return m_jobs.size() >= count; }, ms);
}

PrivateCupsd::PrivateCupsd()
{
    const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
    m_available = !cupsd.isEmpty();
    // When any of these is missing, the constructor stops here with m_ok still false and m_error
    // set.
    if (!m_available || !m_dir.isValid() || !m_printer.port()) {
        m_error = QStringLiteral("cupsd or a folder or a listener is missing");
        return;
    }
    // The backend runs as the spooler's own user: it must reach the spool folder.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::ExeOther);
    // All folders of the scheduler are placed under the temporary folder.
    const QString d = m_dir.path();
    for (const char* sub : {"root", "spool", "cache", "state", "log", "tmp"})
        QDir(d).mkpath(QLatin1String(sub));
    const QString socket = d + QStringLiteral("/cups.sock");
    auto write = [](const QString& path, const QString& text) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text.toUtf8()) == text.toUtf8().size();
    };
    // The scheduler listens only on a Unix socket in the folder, and the location is open to every
    // client.
    write(d + QStringLiteral("/cupsd.conf"),
          QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing Off\n"
                         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
              .arg(socket));
    // Every path the scheduler writes to is under the folder. Programs and data come from the
    // system's CUPS paths.
    write(d + QStringLiteral("/cups-files.conf"),
          QStringLiteral("ServerRoot %1/root\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                         "RequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\nStateDir %1/state\n"
                         "ErrorLog %1/log/error_log\nAccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                         "Printcap %1/printcap\nFileDevice No\n")
              .arg(d));
    // A copy is also kept in the ServerRoot folder.
    QFile::copy(d + QStringLiteral("/cupsd.conf"), d + QStringLiteral("/root/cupsd.conf"));
    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A test process that is killed takes its scheduler with it.
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // -f keeps the scheduler in the foreground, so QProcess owns it and the destructor can stop
    // it.
    m_cupsd.start(cupsd, {"-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"});
    // Without waiting for the socket file, the first lpadmin would find no server.
    if (!m_cupsd.waitForStarted(10000) || !waitFor([&] { return QFile::exists(socket); }, 15000)) {
        m_error = QStringLiteral("cupsd did not start");
        return;
    }
    // Clients of this process, including the code under test, now use this scheduler.
    qputenv("CUPS_SERVER", socket.toLocal8Bit());
    const QString uri = QStringLiteral("socket://127.0.0.1:%1").arg(m_printer.port());
    // The socket answers before the scheduler knows its backends; it refuses the device until then.
    m_ok = waitFor(
               [&] {
                   return admin(QStringLiteral("lpadmin"), {"-p", queue(), "-v", uri, "-E"});
               },
               20000) &&
           admin(QStringLiteral("lpadmin"), {"-d", queue()});
    // The scheduler's error log goes into m_error, where SpoolerSinks::SetUp prints it.
    if (!m_ok) {
        QFile log(d + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        m_error = QStringLiteral("lpadmin failed; cupsd says: ") + QString::fromUtf8(log.readAll());
    }
}

// Returns false when the program is not found. Otherwise it succeeds only on a normal exit with
// code 0 within 20 s.
bool PrivateCupsd::admin(const QString& program, QStringList arguments)
{
    const QString path = QStandardPaths::findExecutable(program, {"/usr/sbin", "/usr/bin", "/sbin"});
    if (path.isEmpty())
        return false;
    // Prepending in this order gives "-h <socket>" before the caller's arguments.
    arguments.prepend(QString::fromLocal8Bit(qgetenv("CUPS_SERVER")));
    arguments.prepend(QStringLiteral("-h"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(path, arguments);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Asks the scheduler to terminate, and kills it if it is still running after 10 s.
PrivateCupsd::~PrivateCupsd()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(10000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}
