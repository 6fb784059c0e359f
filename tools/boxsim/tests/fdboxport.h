// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxport.h"

#include <string>

namespace boxtest {

// The box link over a raw terminal device, for driving the exchanges against the simulator.
class FdBoxPort : public boxlink::BoxPort {
public:
    ~FdBoxPort() override;

    // Opens `path` read-write in raw mode.
    bool open(const std::string& path);
    int fd() const { return m_fd; }

    bool write(boxlink::ByteView bytes) override;
    std::size_t bytesWaiting() override;
    boxlink::Bytes read(std::size_t maxBytes) override;
    void wait(std::chrono::milliseconds timeout) override;

    // Reads whatever arrives within `timeout`, returning after the first arrival.
    boxlink::Bytes readSome(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
};

} // namespace boxtest
