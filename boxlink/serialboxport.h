// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxport.h"

namespace boxlink {

class SerialLink;

// The serial link as the command exchanges see it. While an exchange runs, arrivals are held back
// from the session's receive path (the exchange reads them itself).
class SerialBoxPort : public BoxPort {
public:
    explicit SerialBoxPort(SerialLink& link);
    ~SerialBoxPort() override;
    SerialBoxPort(const SerialBoxPort&) = delete;
    SerialBoxPort& operator=(const SerialBoxPort&) = delete;

    bool write(ByteView bytes) override;
    std::size_t bytesWaiting() override;
    Bytes read(std::size_t maxBytes) override;
    void wait(std::chrono::milliseconds timeout) override;

    // Every byte the exchange read, in order: a call record that came in meanwhile is among them.
    const Bytes& taken() const { return m_taken; }

private:
    SerialLink& m_link;
    Bytes m_taken;
};

}  // namespace boxlink
