// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/protocol/commandexchange.h"

#include "boxlink/protocol/boxframes.h"
#include "boxlink/protocol/replyaccumulator.h"

namespace boxlink {

CommandExchange::CommandExchange(BoxPort& port, MonotonicClock clock) : m_poller(port, std::move(clock)) {}

ExchangeOutcome CommandExchange::run(ByteView frame, PollPlan plan)
{
    // Reset first, so lastOutcome never mixes in fields from an earlier exchange; a failed write
    // returns with polls 0.
    m_last = ExchangeOutcome{};
    m_last.written = m_poller.write(frame);
    if (!m_last.written)
        return m_last;

    // A fresh accumulator for each exchange keeps bytes of an earlier reply from completing this
    // one. The loop ends at the first complete reply or after maxPolls intervals, for example 41 ×
    // 50 ms for the line check.
    ReplyAccumulator accumulator;
    while (m_last.polls < plan.maxPolls) {
        m_poller.waitInterval(plan.interval);
        ++m_last.polls;
        ReplySearch reply = accumulator.append(m_poller.readWaiting());
        if (reply.complete()) {
            m_last.replied = true;
            m_last.payload = std::move(reply.payload);
            break;
        }
    }
    return m_last;
}

int CommandExchange::checkLine()
{
    const ExchangeOutcome out = run(commandFrame(BoxCommand::LineCheck), kLineCheckPlan);
    // A usable reply is exactly two bytes with 0x00 first.
    if (out.replied && out.payload.size() == 2 && out.payload[0] == 0x00)
        return out.payload[1];
    return -1;
}

bool CommandExchange::dial(std::string_view digits)
{
    const auto frame = dialFrame(digits);
    if (!frame) {
        // Clearing here makes lastOutcome show written false instead of the previous command.
        m_last = ExchangeOutcome{};
        return false;
    }
    const ExchangeOutcome out = run(*frame, kDialPlan);
    return out.replied && !out.payload.empty() && out.payload[0] == 0x00;
}

int CommandExchange::queryStoredCount()
{
    const ExchangeOutcome out = run(commandFrame(BoxCommand::StoredCount), kStoredCountPlan);
    // The count is big-endian: payload 00 01 2C gives 1 * 256 + 44 = 300.
    if (out.replied && out.payload.size() == 3 && out.payload[0] == 0x00)
        return out.payload[1] * 256 + out.payload[2];
    return -1;
}

} // namespace boxlink
