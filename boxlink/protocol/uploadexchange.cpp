// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/uploadexchange.h"

#include "boxlink/protocol/boxframes.h"
#include "boxlink/protocol/replyaccumulator.h"

namespace boxlink {

UploadExchange::UploadExchange(BoxPort& port, MonotonicClock clock) : m_poller(port, std::move(clock)) {}

int UploadExchange::run(ReceiveBuffer& buffer, const RecordSink& onRecord)
{
    m_polls = 0;
    if (!m_poller.write(commandFrame(BoxCommand::Upload)))
        return -1;

    ReplyAccumulator accumulator;
    int records = 0;
    while (m_polls < kMaxPolls) {
        m_poller.waitInterval(kInterval);
        ++m_polls;
        // The same bytes feed both the receive buffer and the reply accumulator, so stored records
        // and the final reply come from one read.
        const Bytes arrived = m_poller.readWaiting();

        buffer.append(arrived);
        for (const BoxRecord& record : buffer.extractAll().records) {
            ++records;
            if (onRecord)
                onRecord(record);
        }
        // The upload cut runs only after extraction, so complete records in this arrival are taken
        // out before any bytes are dropped.
        buffer.cutForUpload();

        const ReplySearch reply = accumulator.append(arrived);
        if (reply.complete())
            return !reply.payload.empty() && reply.payload[0] == 0x00 ? records : -1;
        // Silence ends the upload only from poll 51 on, about one second at 20 ms; earlier empty
        // polls keep waiting.
        if (m_polls >= kMinPolls && arrived.empty())
            break;
    }
    return -1;
}

}  // namespace boxlink
