// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/protocol/boxframes.h"
#include "boxlink/protocol/bytes.h"

namespace boxlink {

// Collects the bytes of one exchange and searches them for the reply. Bytes in front of the first
// reply marker can never matter, so they are not kept; once the first reply is known to be bad,
// nothing more is kept either. That keeps a long upload from searching an ever longer buffer.
class ReplyAccumulator {
public:
    ReplySearch append(ByteView bytes);

    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
    bool m_settled = false;
};

} // namespace boxlink
