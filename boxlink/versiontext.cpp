// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/versiontext.h"

#include "boxlink/protocol/boxframes.h"

namespace boxlink {

std::optional<QString> VersionTextCollector::append(const QByteArray& bytes)
{
    m_buffer += bytes;
    // Both marker and carriage return are searched from the start of the whole buffer.
    const qsizetype marker = m_buffer.indexOf(kVersionMarker);
    const qsizetype cr = m_buffer.indexOf('\r');
    if (marker >= 0 && cr >= 0) {
        // A carriage return ahead of the marker gives an empty text, e.g. "\rV1\r"; the buffer is
        // still cleared.
        const QString text = cr > marker ? QString::fromLatin1(m_buffer.mid(marker, cr - marker)) : QString();
        m_buffer.clear();
        return text;
    }
    // Above 200 bytes without a complete text, the first 179 bytes are dropped and at most 200
    // kept: 250 bytes leave 71.
    if (m_buffer.size() > kKeepAbove)
        m_buffer = m_buffer.mid(kKeepFrom, kKeepAbove);
    return std::nullopt;
}

}  // namespace boxlink
