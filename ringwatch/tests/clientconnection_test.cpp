// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/clientconnection.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

using protocoltext::SocketFailure;

// An unconnected socket makes both sends fail. writeFailed carries each text and whether it was a
// broadcast, in send order. The afterSent callback must not run for text that was never written.
TEST(ClientConnection, WriteOnAGoneSocketIsReportedWithItsText)
{
    auto* socket = new QTcpSocket;  // never connected: every write fails
    ClientConnection connection(socket);
    QStringList failures;
    QObject::connect(&connection, &ClientConnection::writeFailed, [&](const QString& text, bool broadcast) {
        failures << (broadcast ? QStringLiteral("all:") : QStringLiteral("one:")) + text;
    });
    ClientConnection::Options broadcast;
    broadcast.broadcast = true;
    bool sentCallbackRan = false;
    broadcast.afterSent = [&] { sentCallbackRan = true; };
    connection.send(QStringLiteral("#123 2024-03-05 08:00:00"), broadcast);
    connection.send(QStringLiteral("none"));
    EXPECT_EQ(failures,
              (QStringList{QStringLiteral("all:#123 2024-03-05 08:00:00"), QStringLiteral("one:none")}));
    EXPECT_FALSE(sentCallbackRan);  // nothing counts as sent that was not written
}

// An IPv4-mapped IPv6 address is shown in dotted IPv4 form. A plain IPv4 address passes unchanged,
// and a true IPv6 address keeps its IPv6 text.
TEST(ClientConnection, DottedAddressOfMappedIpv4)
{
    EXPECT_EQ(dottedAddress(QHostAddress(QStringLiteral("::ffff:127.0.0.1"))), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(dottedAddress(QHostAddress(QStringLiteral("192.168.1.5"))), QStringLiteral("192.168.1.5"));
    EXPECT_EQ(dottedAddress(QHostAddress(QStringLiteral("::1"))), QStringLiteral("::1"));
}

// A remote close with a second argument of 0 is no failure at all (nullopt). With a non-zero
// second argument, a close or a network error counts as a send failure. A network error with 0
// counts as a receive failure. Refused connections and any unlisted error map to Connect and
// Other.
TEST(ClientConnection, SocketErrorsMapToLogLines)
{
    EXPECT_EQ(classifySocketError(QAbstractSocket::RemoteHostClosedError, 0), std::nullopt);
    EXPECT_EQ(classifySocketError(QAbstractSocket::RemoteHostClosedError, 10), SocketFailure::Send);
    EXPECT_EQ(classifySocketError(QAbstractSocket::NetworkError, 0), SocketFailure::Receive);
    EXPECT_EQ(classifySocketError(QAbstractSocket::NetworkError, 3), SocketFailure::Send);
    EXPECT_EQ(classifySocketError(QAbstractSocket::ConnectionRefusedError, 0), SocketFailure::Connect);
    EXPECT_EQ(classifySocketError(QAbstractSocket::SocketResourceError, 0), SocketFailure::Other);
    EXPECT_EQ(classifySocketError(QAbstractSocket::UnknownSocketError, 0), SocketFailure::Other);
}

}  // namespace
