// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/textfilelines.h"

#include "platform/codepage.h"

namespace sheets {

namespace {

// Number of bytes read from a UTF-16 file in one step, decoded and appended to m_pending.
constexpr qint64 kWideChunk = 64 * 1024;

// The view borrows the bytes without copying, so it is valid only while bytes lives and stays
// unchanged.
std::string_view viewOf(const QByteArray& bytes)
{
    return std::string_view(bytes.constData(), size_t(bytes.size()));
}

QString tooLong(qint64 number, qint64 limit)
{
    return QStringLiteral("its line %1 is longer than %2 bytes").arg(number).arg(limit);
}

// UTF-8 text of a line. QString::fromUtf8 drops a U+FEFF at the start, which only the whole
// text's start may lose; later lines keep it.
QString utf8Line(const char* data, qsizetype size, bool first)
{
    if (first || !QByteArrayView(data, size).startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data, size);
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(data, size));
}

}  // namespace

bool TextFileLines::open(const QString& path, QString* problem, qint64 maxLineBytes)
{
    // Must be set before check(), because nextRaw() sizes its buffer from it.
    m_maxLine = maxLineBytes;
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly)) {
        *problem = m_file.errorString();
        return false;
    }
    // peek() leaves the position untouched; the mark is skipped later by rewind() seeking to
    // m_bodyStart.
    const QByteArray mark = m_file.peek(3);
    if (mark.startsWith("\xFF\xFE") || mark.startsWith("\xFE\xFF")) {
        m_encoding = Encoding::Utf16;
        m_wide = mark.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
        m_bodyStart = 2;
    } else if (mark.startsWith("\xEF\xBB\xBF")) {
        m_utf8Mark = true;
        m_bodyStart = 3;
    }
    // check() reads the whole file once to choose and verify the encoding, and rewind() then puts
    // the caller back at the first line.
    return check(problem) && rewind();
}

bool TextFileLines::rewind()
{
    // A fresh decoder drops any state left from a half-decoded chunk of an earlier pass.
    m_decoder = QStringDecoder(m_wide);
    m_pending.clear();
    m_position = 0;
    m_first = true;
    return m_file.seek(m_bodyStart);
}

bool TextFileLines::check(QString* problem)
{
    auto bad = [problem](const QString& why) {
        *problem = why;
        return false;
    };
    if (!rewind())
        return bad(m_file.errorString());
    qint64 number = 0;
    if (m_encoding == Encoding::Utf16) {
        QString line;
        while (nextWide(line)) {
            if (m_decoder.hasError())
                return bad(QStringLiteral("the UTF-16 text is damaged"));
            // Each UTF-16 unit is counted as two bytes; number + 1 because the line is not counted
            // yet.
            if (qint64(line.size()) * 2 > m_maxLine)
                return bad(tooLong(number + 1, m_maxLine));
            ++number;
        }
        // A decoding error left after the last line still refuses the file.
        return !m_decoder.hasError() || bad(QStringLiteral("the UTF-16 text is damaged"));
    }
    QByteArray line;
    bool utf8 = true;
    while (nextRaw(line)) {
        ++number;
        // A NUL byte in any line marks the file as binary.
        if (line.contains('\0'))
            return bad(QStringLiteral("it is not a text file"));
        // A line longer than m_maxLine comes back from nextRaw() with at least m_maxLine + 1
        // bytes, so it is caught here; for m_maxLine 10, a 12-byte line gives 12 > 10.
        if (line.size() > m_maxLine)
            return bad(tooLong(number, m_maxLine));
        // Scanning goes on after invalid UTF-8, so every line still passes the NUL and length
        // checks.
        utf8 = utf8 && platform::isValidUtf8(viewOf(line));
    }
    if (utf8)
        return true;
    // A file marked as UTF-8 is never reread as GB18030.
    if (m_utf8Mark)
        return bad(QStringLiteral("the UTF-8 text is damaged"));
    // Not UTF-8: every line must then be GB18030.
    m_encoding = Encoding::Gb18030;
    // Second pass: any replacement character after conversion shows a byte sequence GB18030 cannot
    // decode.
    rewind();
    while (nextRaw(line)) {
        const std::string utf8Text = platform::gb18030ToUtf8(viewOf(line));
        if (QString::fromUtf8(utf8Text.data(), qsizetype(utf8Text.size())).contains(QChar(0xFFFD)))
            return bad(QStringLiteral("its text is neither UTF-8 nor GB18030"));
    }
    return true;
}

bool TextFileLines::nextRaw(QByteArray& line)
{
    if (m_file.atEnd())
        return false;
    // Room for the line end and one byte more, which marks a line that is too long. The buffer is
    // kept: a fresh one for each line costs more than reading the line.
    m_buffer.resize(m_maxLine + 4);
    // readLine() stores at most size − 1 bytes, so with m_maxLine 10 the 14-byte buffer takes up
    // to 13 bytes of one line.
    const qint64 n = m_file.readLine(m_buffer.data(), m_buffer.size());
    if (n <= 0)
        return false;
    line = QByteArray(m_buffer.constData(), n);
    // LF and CRLF ends are both removed; a lone CR stays in the line.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

bool TextFileLines::nextWide(QString& line)
{
    for (;;) {
        // m_pending holds decoded text not yet handed over, and m_position is where the next line
        // starts in it.
        const qsizetype end = m_pending.indexOf(u'\n', m_position);
        // The final line is one with no line end once the whole file has been decoded.
        const bool last = end < 0 && m_file.atEnd();
        // A line without its end yet that is already too long is handed over as it is.
        if (end >= 0 || last || qint64(m_pending.size() - m_position) * 2 > m_maxLine) {
            if (last && m_position >= m_pending.size())
                return false;
            const qsizetype stop = end >= 0 ? end : m_pending.size();
            line = m_pending.mid(m_position, stop - m_position);
            // An over-long line is cut at stop without skipping anything, so its rest is handed
            // over as the next line.
            m_position = end >= 0 ? end + 1 : stop;
            if (line.endsWith(u'\r'))
                line.chop(1);
            return true;
        }
        // Consumed text is dropped before more is appended, so m_pending grows only by unread
        // text.
        m_pending.remove(0, m_position);
        m_position = 0;
        const QByteArray bytes = m_file.read(kWideChunk);
        if (bytes.isEmpty() && !m_file.atEnd())
            return false;  // a read error ends the file
        m_pending += m_decoder(bytes);
    }
}

bool TextFileLines::next(QString& line)
{
    if (m_encoding == Encoding::Utf16)
        return nextWide(line);
    QByteArray raw;
    if (!nextRaw(raw))
        return false;
    // Both encodings end in UTF-8 bytes, so a leading U+FEFF gets the same treatment in each.
    if (m_encoding == Encoding::Utf8) {
        line = utf8Line(raw.constData(), raw.size(), m_first);
    } else {
        const std::string utf8 = platform::gb18030ToUtf8(viewOf(raw));
        line = utf8Line(utf8.data(), qsizetype(utf8.size()), m_first);
    }
    // From here on no line may lose a leading U+FEFF.
    m_first = false;
    return true;
}

}  // namespace sheets
