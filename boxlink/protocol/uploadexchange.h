// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxport.h"
#include "boxlink/protocol/boxrecord.h"
#include "boxlink/protocol/portpoller.h"
#include "boxlink/protocol/receivebuffer.h"

#include <chrono>
#include <functional>

namespace boxlink {

// D3: the box sends its stored calls as ordinary records, then the reply. Every poll feeds the
// receive buffer as well and takes out every complete record, before the upload's own cut.
class UploadExchange {
public:
    static constexpr std::chrono::milliseconds kInterval{20};
    static constexpr int kMinPolls = 51;  // from here on, a poll without bytes ends the upload
    static constexpr int kMaxPolls = 20001;

    using RecordSink = std::function<void(const BoxRecord&)>;

    explicit UploadExchange(BoxPort& port, MonotonicClock clock = {});

    // -1 when no complete reply with first payload byte 0x00 came; otherwise the number of
    // records handed to `onRecord` (whatever becomes of them there).
    int run(ReceiveBuffer& buffer, const RecordSink& onRecord);

    int polls() const { return m_polls; }

private:
    PortPoller m_poller;
    int m_polls = 0;
};

}  // namespace boxlink
