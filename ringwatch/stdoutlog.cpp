// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/stdoutlog.h"

#include <QByteArray>

// Converts to UTF-8 and writes the byte count rather than the character count, so non-ASCII text
// such as the Chinese captions arrives whole.
void StdoutLog::addLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), m_stream);
    // The newline is written after the text and the stream is flushed only after both, so a reader
    // never sees half a line.
    std::fputc('\n', m_stream);
    std::fflush(m_stream);
}
