// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxport.h"
#include "boxlink/protocol/bytes.h"
#include "boxlink/protocol/portpoller.h"

#include <chrono>
#include <string_view>

namespace boxlink {

// How long a command waits for its reply: `maxPolls` polls, each after one `interval`.
struct PollPlan {
    std::chrono::milliseconds interval;
    int maxPolls;
};

inline constexpr PollPlan kLineCheckPlan{std::chrono::milliseconds(50), 41};
inline constexpr PollPlan kDialPlan{std::chrono::milliseconds(50), 101};
inline constexpr PollPlan kStoredCountPlan{std::chrono::milliseconds(10), 21};

// What one exchange brought back.
struct ExchangeOutcome {
    bool written = false; // the port took the frame
    bool replied = false; // a complete reply with a good checksum arrived within the budget
    Bytes payload;        // the reply's payload when replied
    int polls = 0;        // polls made
};

// One command frame out, its reply in. Blocks the caller for at most the plan's budget. Bytes read
// here go only to the reply accumulator; a call record that arrives meanwhile is not seen.
class CommandExchange {
public:
    explicit CommandExchange(BoxPort& port, MonotonicClock clock = {});

    ExchangeOutcome run(ByteView frame, PollPlan plan);

    // D0: the line state (0 = ready to dial), or -1 without a usable reply.
    int checkLine();
    // D1: true when the box accepted the number. Empty digits and more than 254 digits cannot be
    // framed and fail without writing anything.
    bool dial(std::string_view digits);
    // D2: the number of stored records (first count byte high), or -1 without a usable reply.
    int queryStoredCount();

    const ExchangeOutcome& lastOutcome() const { return m_last; }

private:
    PortPoller m_poller;
    ExchangeOutcome m_last;
};

} // namespace boxlink
