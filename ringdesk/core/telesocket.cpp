// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/telesocket.h"

#include "common/tranlang.h"
#include "platform/clocksetter.h"
#include "platform/codepage.h"
#include "netproto/callannouncement.h"
#include "netproto/clientcommand.h"
#include "netproto/replies.h"
#include "ringdesk/core/deskinisettings.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpSocket>
#include <QThread>

using callannouncement::Piece;

namespace {

bool digitsAndDots(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != u'.')
            return false;
    return true;
}

bool hasBlank(const QString& text)
{
    for (const QChar c : text)
        if (c.isSpace())
            return true;
    return false;
}

bool ansiIsUtf8()
{
    return platform::ansiCodePageName() == "UTF-8";
}

}  // namespace

TTeleSocket::TTeleSocket(QObject* owner) : QObject(owner), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, &TTeleSocket::SocketRead);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &TTeleSocket::SocketError);
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_reachedService = true; });
    connect(m_socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState) {
            // What was still arriving when the link ended can never be completed.
            m_bytes.clear();
            m_text.clear();
            m_stub = false;
            m_droppingLine = false;
        }
        emit stateChanged();
    });
    SetServerAddress(deskini::socketAddress());
    m_port = deskini::socketPort();
}

TTeleSocket::~TTeleSocket()
{
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
}

void TTeleSocket::SetServerAddress(const QString& address)
{
    m_address = address;
    m_numeric = digitsAndDots(address);
}

bool TTeleSocket::active() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TTeleSocket::connecting() const
{
    const auto state = m_socket->state();
    return state == QAbstractSocket::HostLookupState || state == QAbstractSocket::ConnectingState;
}

void TTeleSocket::Connect()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    m_writeFailed = false;
    m_reachedService = false;
    // A literal address is used as it is; any other text goes through name look-up first.
    m_socket->connectToHost(m_address, quint16(m_port));
}

void TTeleSocket::Disconnect()
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    if (active())
        m_socket->disconnectFromHost();
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

int TTeleSocket::SendCommand(const QString& text)
{
    if (!active())
        return -1;
    const std::string bytes = platform::utf8ToAnsi(text.toStdString());
    const qint64 sent = m_socket->write(bytes.data(), qint64(bytes.size()));
    if (sent < 0) {
        m_writeFailed = true;
        SocketError(m_socket->error());
        return -1;
    }
    m_socket->flush();
    return int(sent);
}

void TTeleSocket::letEventsRun()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString TTeleSocket::Request(const QString& text)
{
    if (!active())
        return QString();
    Reply.clear();
    m_awaitingReply = true;
    SendCommand(text);
    QString answer;
    for (int attempt = 0; attempt < 2001 && active(); ++attempt) {
        QThread::msleep(1);
        letEventsRun();
        if (!Reply.isEmpty()) {
            answer = Reply;
            break;
        }
    }
    m_awaitingReply = false;
    return answer;
}

bool TTeleSocket::SyncTime()
{
    if (!active())
        return false;
    Reply.clear();
    m_awaitingReply = true;
    SendCommand(writeClientCommand({CommandKind::Time}));
    bool result = false;
    for (int i = 0; i <= 3000 && active(); ++i) {
        QThread::msleep(1);
        letEventsRun();
        if (Reply.isEmpty())
            continue;
        const std::optional<QDateTime> answer = netproto::readTimeReply(Reply);
        if (answer && m_clock) {
            // The answer is as old as the wait for it.
            const QDateTime time = answer->addMSecs(i + 1);
            result = m_clock->setClock(
                std::chrono::system_clock::time_point(std::chrono::milliseconds(time.toMSecsSinceEpoch())));
        }
        break;
    }
    m_awaitingReply = false;
    return result;
}

void TTeleSocket::decodeArrived()
{
    // Bytes the socket took in while events ran inside a reading pass were not reported (a socket
    // does not report arrivals while it reports one): they are fetched here, or they would wait
    // for the next arrival.
    m_bytes += m_socket->readAll();
    const bool utf8 = ansiIsUtf8();
    const qsizetype whole = callannouncement::wholeCharacters(m_bytes, utf8);
    if (whole == 0)
        return;
    const QString arrived =
        QString::fromStdString(platform::ansiToUtf8(std::string_view(m_bytes.constData(), whole)));
    m_bytes.remove(0, whole);
    if (m_stub) {
        // The beginning of an announcement waits for its rest. It is dropped when what came does
        // not complete it, or is an announcement of its own.
        m_stub = false;
        using callannouncement::Start;
        const Start joined = callannouncement::announcementStart(m_text + arrived);
        const bool ownAnnouncement = callannouncement::announcementStart(arrived) != Start::No;
        if (joined == Start::No || (joined == Start::Complete && ownAnnouncement))
            m_text.clear();
    }
    m_text += arrived;
}

void TTeleSocket::SocketRead()
{
    // Text that arrives while earlier text is acted on joins it: the running loop goes on with it.
    if (m_reading)
        return;
    m_reading = true;
    QPointer<TTeleSocket> alive(this);
    for (;;) {
        decodeArrived();
        // One cut per receive: what arrives while its pieces are acted on is the next receive.
        const auto split = callannouncement::splitReceived(m_text);
        m_text.remove(0, split.consumed);
        m_stub = !m_text.isEmpty();
        if (split.pieces.isEmpty())
            break;
        if (!actOn(split.pieces) || !alive)
            return;
    }
    m_reading = false;
}

bool TTeleSocket::actOn(const QList<Piece>& pieces)
{
    QPointer<TTeleSocket> alive(this);
    // The items are read first: a refused one announces nothing, so the last sound call of the
    // receive is the one shown.
    struct Call {
        callannouncement::ItemFault fault = callannouncement::ItemFault::Number;
        QString number;
        QDateTime time;
    };
    QList<Call> calls(pieces.size());
    qsizetype shown = -1;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces[i].kind != Piece::Announcement)
            continue;
        calls[i].fault = callannouncement::ReadCall(pieces[i].text, calls[i].number, calls[i].time);
        if (calls[i].fault == callannouncement::ItemFault::None)
            shown = i;
    }
    // A receive that begins with more of an overlong line dropped before: no further log line.
    const bool lineGoesOn =
        m_droppingLine && (pieces.first().kind == Piece::Overlong ||
                           (pieces.first().kind == Piece::Text && !hasBlank(pieces.first().text)));
    m_droppingLine = pieces.last().kind == Piece::Overlong;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        if (i == 0 && lineGoesOn) {
            // dropped with the line it continues
        } else if (piece.kind == Piece::Text) {
            handleText(piece.text);
        } else if (piece.kind == Piece::Overlong) {
            logRefused(QStringLiteral("OverlongAnnouncement"), QStringLiteral("服务器发来的过长文本已丢弃："),
                       piece.text + QStringLiteral("…"));
        } else if (calls[i].fault == callannouncement::ItemFault::Number) {
            logRefused(QStringLiteral("BadCallNumber"), QStringLiteral("来电通知的号码无效，已丢弃："),
                       u'#' + piece.text);
        } else if (calls[i].fault == callannouncement::ItemFault::Time) {
            logRefused(QStringLiteral("BadCallTime"), QStringLiteral("来电通知的时间无效，已丢弃："),
                       u'#' + piece.text);
        } else {
            LastText = calls[i].number;
            LastTime = calls[i].time;
            if (m_notify)
                m_notify(DeskCall{LastText, LastTime, {}, false}, i == shown);
        }
        if (!alive)
            return false;
    }
    return true;
}

void TTeleSocket::handleText(const QString& text)
{
    if (netproto::isCheckConnected(text)) {
        SendCommand(connectedReport(m_socket->localAddress().toString(), QDateTime::currentDateTime()));
        return;
    }
    // A waiting request takes the answer, and its requester shows it: in the log too it would
    // stand twice. Notices of queued calls are no answer.
    if (m_awaitingReply && !callannouncement::isCallCountNotice(text)) {
        m_awaitingReply = false;
        Reply = text;
        return;
    }
    if (m_log)
        m_log(text);
    else
        Reply = text;
}

void TTeleSocket::logRefused(const QString& key, const QString& def, const QString& item)
{
    logLine(timePrefix() + TranText(key, def) + u' ' + item);
}

QString TTeleSocket::timePrefix()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("[%1 %2] ").arg(now.date().day()).arg(now.toString(QStringLiteral("HH:mm:ss")));
}

void TTeleSocket::logLine(const QString& line)
{
    if (m_log)
        m_log(line);
}

void TTeleSocket::SocketError(QAbstractSocket::SocketError error)
{
    // The service closing the link is its normal end, not a fault.
    if (error == QAbstractSocket::RemoteHostClosedError)
        return;
    int code = 5;
    QString key = QStringLiteral("UnknownErr");
    QString def = QStringLiteral("未知的错误！");
    // Refused, unknown or unreachable before the link ever came up: the connect failed.
    const bool wasConnecting = !m_reachedService && (error == QAbstractSocket::SocketTimeoutError ||
                                                     error == QAbstractSocket::NetworkError);
    if (m_writeFailed) {
        code = 3;
        key = QStringLiteral("SendMsgErr");
        def = QStringLiteral("发送信息错误！");
        m_writeFailed = false;
    } else if (error == QAbstractSocket::ConnectionRefusedError ||
               error == QAbstractSocket::HostNotFoundError || wasConnecting) {
        code = 1;
        key = QStringLiteral("ConnectServerErr");
        def = QStringLiteral("连接服务器失败！");
    } else if (error == QAbstractSocket::NetworkError || error == QAbstractSocket::SocketTimeoutError) {
        code = 4;
        key = QStringLiteral("ReceiveMsgErr");
        def = QStringLiteral("接收信息错误！");
    }
    Reply = QStringLiteral("E%1 ").arg(code) + TranText(key, def);
    logLine(timePrefix() + Reply);
}
