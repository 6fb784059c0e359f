// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/serialboxport.h"

#include "boxlink/seriallink.h"

namespace boxlink {

// Holding starts when the port is made and ends when it is destroyed. A port made on the stack for
// one exchange therefore keeps arrivals away from received() for exactly that exchange.
SerialBoxPort::SerialBoxPort(SerialLink& link) : m_link(link)
{
    m_link.holdReceived(true);
}

SerialBoxPort::~SerialBoxPort()
{
    m_link.holdReceived(false);
}

bool SerialBoxPort::write(ByteView bytes)
{
    return m_link.write(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

std::size_t SerialBoxPort::bytesWaiting()
{
    return static_cast<std::size_t>(m_link.bytesWaiting());
}

Bytes SerialBoxPort::read(std::size_t maxBytes)
{
    const QByteArray got = m_link.read(static_cast<qint64>(maxBytes));
    // Each byte read is also kept in m_taken, so after the exchange the session can pass on
    // whatever came besides the answer.
    m_taken.insert(m_taken.end(), got.begin(), got.end());
    return Bytes(got.begin(), got.end());
}

void SerialBoxPort::wait(std::chrono::milliseconds timeout)
{
    m_link.wait(static_cast<int>(timeout.count()));
}

}  // namespace boxlink
