// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/ackbuffer.h"
#include "boxlink/protocol/boxrecord.h"
#include "boxlink/protocol/bytes.h"
#include "boxlink/protocol/receivebuffer.h"

namespace boxlink {

// Where the bytes of a box came from.
enum class ReceivePath {
    Serial,
    Usb,
};

// What one arrival of bytes asks of the box session.
struct Arrival {
    bool sendAcknowledgement = false;  // write one E2 frame now, before handling the records
    Taken taken;                       // every complete record, and what was dropped
};

// The receive side of one box: the receive buffer and, on the serial path while acknowledgement mode
// is on, the acknowledgement buffer.
class BoxReceiver {
public:
    // On once the box has answered a stored-record count; off at the start.
    void setAckMode(bool on) { m_ackMode = on; }
    bool ackMode() const { return m_ackMode; }

    Arrival arrive(ByteView bytes, ReceivePath path);
    // No byte came for a while: a record start still waiting will not be completed.
    Taken linePaused() { return m_receive.extractAll(true); }

    // The upload exchange feeds this buffer itself, bypassing the acknowledgement buffer.
    ReceiveBuffer& receiveBuffer() { return m_receive; }
    const ReceiveBuffer& receiveBuffer() const { return m_receive; }
    const AckBuffer& ackBuffer() const { return m_ack; }

private:
    bool m_ackMode = false;
    ReceiveBuffer m_receive;
    AckBuffer m_ack;
};

}  // namespace boxlink
