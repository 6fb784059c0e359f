#pragma once

#include "boxlink/ackbuffer.h"
#include "boxlink/boxprogram.h"
#include "boxlink/boxrecord.h"
#include "boxlink/bytes.h"
#include "boxlink/receivebuffer.h"

#include <optional>

namespace boxlink {

// What one arrival of bytes asks of the box session.
struct Arrival {
    bool sendAcknowledgement = false; // write one E2 frame now, before handling the record
    std::optional<BoxRecord> record;  // at most one record per arrival
};

// The receive side of one box: the receive buffer with the owning program's cut order and, on the
// serial path while acknowledgement mode is on, the acknowledgement buffer.
class BoxReceiver {
public:
    explicit BoxReceiver(BoxProgram program) : m_program(program) {}

    BoxProgram program() const { return m_program; }

    // On once the box has answered a stored-record count; off at the start.
    void setAckMode(bool on) { m_ackMode = on; }
    bool ackMode() const { return m_ackMode; }

    Arrival arrive(ByteView bytes, ReceivePath path);

    // The upload exchange feeds this buffer itself, bypassing the acknowledgement buffer.
    ReceiveBuffer& receiveBuffer() { return m_receive; }
    const AckBuffer& ackBuffer() const { return m_ack; }

private:
    BoxProgram m_program;
    bool m_ackMode = false;
    ReceiveBuffer m_receive;
    AckBuffer m_ack;
};

} // namespace boxlink
