// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/boxreceiver.h"

namespace boxlink {

Arrival BoxReceiver::arrive(ByteView bytes, ReceivePath path)
{
    Arrival result;
    // USB boxes are never acknowledged: nothing is ever sent to them.
    if (m_ackMode && path == ReceivePath::Serial)
        result.sendAcknowledgement = m_ack.arrive(bytes);
    result.taken = m_receive.takeArrival(bytes);
    return result;
}

}  // namespace boxlink
