// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/networkdesklink.h"

#include "ui_frmveskmain.h"

#include "ringdesk/core/deskinisettings.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "platform/clocksetter.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/network/frmteleclientstate.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr int kConnect = 501;
constexpr int kDisconnect = 502;
constexpr int kSetup = 503;
constexpr int kTest = 504;
constexpr int kSyncTime = 505;

}  // namespace

NetworkDeskLink::NetworkDeskLink(TdmTele& dm, std::unique_ptr<platform::ClockSetter> clock)
    : m_dm(dm), m_clock(clock ? std::move(clock) : platform::createClockSetter())
{
    m_link.SetClockSetter(m_clock.get());
    setupDialog = [](QWidget* owner, QString& address, QString& port, QString& interval) {
        TfrmTeleClientState dialog(owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        address = dialog.address();
        port = dialog.portText();
        interval = dialog.intervalText();
        return true;
    };
}

NetworkDeskLink::~NetworkDeskLink()
{
    // Program end: the link goes first and tells nobody.
    m_link.SetNotifyWindow({});
    m_link.SetLogLines({});
    m_link.Disconnect();
}

QString NetworkDeskLink::text(const QString& key, const QString& def) const
{
    return m_window && m_window->TL ? m_window->TL->GetText(key, def) : TranText(key, def);
}

void NetworkDeskLink::attach(TfrmVeskMain& window)
{
    m_window = &window;
    window.ui->MNetwork->menuAction()->setVisible(true);
    window.setReconnectInterval(deskini::checkConnectInterval());
    m_link.SetNotifyWindow([this, w = &window](const DeskCall& call, bool last) {
        if (fetchedAgain(call.number, call.time)) {
            if (last)
                w->refreshCallList();  // the earlier calls of the batch may be new
            return;
        }
        w->linkCall(call, last);
    });
    m_link.SetLogLines([w = &window](const QString& line) { w->addLogLine(line); });
    QObject::connect(&m_link, &TTeleSocket::stateChanged, &window, [this, w = &window] {
        w->UpdateLinkStatus();
        // A link that ended (the service restarted, the network failed) offers connecting again.
        if (!m_connecting && !m_link.active() && !m_link.connecting())
            w->EnableNetworkActions(false);
    });
    if (deskini::autoConnServer())
        window.ASocketConnExecute(window.ui->ASocketConn);
    else
        window.EnableNetworkActions(false);
}

bool NetworkDeskLink::ReadSinceLast()
{
    const QDateTime newest = m_dm.NewestCallTime();
    QDateTime since;
    if (newest.isValid()) {
        // The service answers the calls after the given time, compared by the minute: ask from
        // the start of the newest call's minute, and drop what comes again.
        since = QDateTime(newest.date(), QTime(newest.time().hour(), newest.time().minute())).addSecs(-1);
        m_storedUntil = newest;
    } else {
        since = (m_window ? m_window->now() : QDateTime::currentDateTime()).addDays(-1);
        m_storedUntil = QDateTime();
    }
    const QString command = QStringLiteral("read ") + since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The connect runs meanwhile: the first send that goes through asks.
    for (int attempt = 0; attempt < 3001; ++attempt) {
        if (m_link.SendCommand(command) > 0)
            return true;
        // A connect that already failed will not complete: no use waiting for it.
        if (!m_link.connecting())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(1);
    }
    return false;
}

bool NetworkDeskLink::fetchedAgain(const QString& number, const QDateTime& time)
{
    // Only the overlap of a fetch: a live call of the same second stored by another desk is shown.
    return m_storedUntil.isValid() && time.isValid() && time <= m_storedUntil && m_dm.CallStored(number, time);
}

void NetworkDeskLink::RemotePortChange()
{
    QString result;
    const QString reply = m_link.Request(QStringLiteral("get port"));
    const bool comName = reply.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0;
    // A box on a device path gets no dialog: its answer at least tells where the box is.
    if (!comName && !reply.isEmpty())
        m_window->addLogLine(reply);
    if (comName) {
        QString entered = reply;
        if (m_window->inputText(entered,
                                text(QStringLiteral("InputComport"),
                                     QStringLiteral("请输入连接管理器的COM端口(COM0表示USB)")),
                                text(QStringLiteral("TeleManSetup"), QStringLiteral("来电显示管理器设置"))) &&
            entered.left(3).compare(QLatin1String("COM"), Qt::CaseInsensitive) == 0) {
            const QString fourth = entered.mid(3, 1);
            bool ok = false;
            const int digit = fourth.toInt(&ok);
            if (!ok) {
                // A conversion error ends the command: nothing is sent, nothing logged.
                m_window->TL->MsgBoxFmt(QStringLiteral("InvalidInteger"),
                                        QStringLiteral("'%s' is not a valid integer value"), {fourth},
                                        MB_OK | MB_ICONERROR);
                return;
            }
            if (digit >= 0 && digit <= 5)
                result = m_link.Request(QStringLiteral("set port COM") + QString::number(digit));
        }
    }
    m_window->addLogLine(result);
}

void NetworkDeskLink::serviceCommand(int tag)
{
    if (!m_window)
        return;
    TfrmVeskMain& w = *m_window;
    const bool was = m_link.active();
    bool ok = false;
    switch (tag) {
    case kConnect:
        // The reconnect check may tick while this one still waits for the connect.
        if (m_connecting)
            return;
        m_connecting = true;
        m_link.Connect();
        w.startReconnectCheck();
        ok = ReadSinceLast();
        m_connecting = false;
        break;
    case kDisconnect:
        m_link.Disconnect();
        w.Timer2->stop();
        break;
    case kSetup: {
        QString address, port, interval;
        if (setupDialog(&w, address, port, interval)) {
            if (was)
                m_link.Disconnect();
            m_link.SetServerAddress(address);
            bool portOk = false;
            const int portNumber = port.trimmed().toInt(&portOk);
            m_link.SetServerPort(portOk ? portNumber : m_link.serverPort());
            bool intervalOk = false;
            const int seconds = interval.trimmed().toInt(&intervalOk);
            const bool checking = w.Timer2->isActive();
            w.setReconnectInterval(intervalOk ? seconds : 60);
            if (checking || was)
                w.startReconnectCheck();
            if (was)
                m_link.Connect();
        }
        ok = was;
        break;
    }
    case kTest: {
        QString command;
        if (w.inputText(command, text(QStringLiteral("InputTestCommand"), QStringLiteral("请输入测试指令：")),
                        text(QStringLiteral("TestSocket"), QStringLiteral("测试Socket"))))
            m_link.SendCommand(command);
        ok = was;
        break;
    }
    case kSyncTime:
        if (m_link.SyncTime())
            w.addLogLine(text(QStringLiteral("TimeSynchronized"), QStringLiteral("已同步成服务器时间！")));
        ok = was;
        break;
    default:
        return;
    }
    w.EnableNetworkActions(ok);
    w.UpdateLinkStatus();
}

DeskLink::Status NetworkDeskLink::status() const
{
    Status s;
    s.usable = m_link.active();
    s.downKey = QStringLiteral("UnLinkServer");
    s.downText = QStringLiteral("未连接服务器");
    return s;
}

NetworkDeskLink::Edition NetworkDeskLink::edition() const
{
    return {QStringLiteral("EditionNetwork"), QStringLiteral("(网络版)")};
}

void NetworkDeskLink::logRequest(const QString& command)
{
    const QString reply = m_link.Request(command);
    if (m_window)
        m_window->addLogLine(reply);
}

void NetworkDeskLink::openLine()
{
    logRequest(QStringLiteral("open"));
}

void NetworkDeskLink::closeLine()
{
    logRequest(QStringLiteral("close"));
}

void NetworkDeskLink::changePort(bool)
{
    // The service's port is chosen by name, whichever port command it was.
    RemotePortChange();
}

void NetworkDeskLink::showVersion()
{
    logRequest(QStringLiteral("get ver"));
}

void NetworkDeskLink::dial(const QString& number)
{
    m_link.SendCommand(QStringLiteral("dial ") + number);
}

void NetworkDeskLink::checkConnection()
{
    // The command is disabled while the desk believes it is connected.
    if (!m_link.active())
        serviceCommand(kConnect);
}
