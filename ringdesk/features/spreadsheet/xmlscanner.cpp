// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/xmlscanner.h"

#include <cstring>
#include <string_view>

namespace sheets {

namespace {

// Deeper than any workbook part nests; a crafted one could otherwise grow the stack of open tags.
constexpr qsizetype kMaxDepth = 256;

// The four whitespace bytes XML allows between markup; used for separators inside tags and for the
// whitespace-only text allowed outside the document element.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Any byte at or above 0x80 passes, so multi-byte UTF-8 names are scanned byte by byte without
// being decoded.
bool isNameByte(unsigned char c)
{
    return c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.';
}

// Keeps what follows the last colon, so "x:row" gives "row" and a name without a colon comes back
// whole; the result still points into the same bytes.
QByteArrayView localName(QByteArrayView qualified)
{
    const qsizetype colon = qualified.lastIndexOf(':');
    return colon < 0 ? qualified : qualified.sliced(colon + 1);
}

// Valid only until bytes changes, for instance when more() compacts or extends the buffer.
std::string_view viewOf(const QByteArray& bytes, qsizetype from)
{
    return std::string_view(bytes.constData() + from, size_t(bytes.size() - from));
}

// XML 1.0 Char: what a character reference may name.
bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Writes one to four UTF-8 bytes. Callers pass only the five entity characters or values isXmlChar
// accepted, so no surrogate or value above 0x10FFFF reaches it. Example: U+00E9 gives 0xC3 (0xC0 |
// 3) and 0xA9 (0x80 | 0x29).
void appendUtf8(char32_t c, QByteArray& out)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The character an entity or character reference (without '&' and ';') stands for, or 0.
char32_t referenced(QByteArrayView name)
{
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    // Anything but the five named entities must be numeric: '#' and decimal digits, or '#x' and
    // hex digits.
    if (name.size() < 2 || name[0] != '#')
        return 0;
    const bool hex = name[1] == 'x';
    const QByteArrayView digits = name.sliced(hex ? 2 : 1);
    // Eight digits at most keep c within 32 bits (at most 0xFFFFFFFF or 99999999); an empty digit
    // run, as in "#" or "#x", is refused.
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    char32_t c = 0;
    for (char d : digits) {
        int v;
        if (d >= '0' && d <= '9')
            v = d - '0';
        else if (hex && d >= 'a' && d <= 'f')
            v = d - 'a' + 10;
        else if (hex && d >= 'A' && d <= 'F')
            v = d - 'A' + 10;
        else
            return 0;
        // Example: "#x41" gives 4 * 16 + 1 = 65, 'A'; "#65" gives the same.
        c = c * (hex ? 16 : 10) + char32_t(v);
    }
    // 0 means failure, which cannot clash with a result because isXmlChar refuses NUL.
    return isXmlChar(c) ? c : 0;
}

}  // namespace

// m_maxToken bounds how many unconsumed bytes more() will hold before it refuses to fetch another
// chunk.
XmlScanner::XmlScanner(Feed feed, qint64 maxTokenBytes) : m_feed(std::move(feed)), m_maxToken(maxTokenBytes) {}

// m_fedAll makes more() return false without calling the empty feed, and the limit is the whole
// size, so no token can exceed it.
XmlScanner::XmlScanner(QByteArray whole) : m_maxToken(whole.size()), m_buffer(std::move(whole)), m_fedAll(true) {}

// Keeps only the first reason, so a later generic "it ends early" cannot hide the real cause;
// m_ended makes every later next() answer Error.
XmlScanner::Token XmlScanner::fail(const QString& why)
{
    if (m_error.isEmpty())
        m_error = why;
    m_ended = true;
    return Token::Error;
}

bool XmlScanner::more()
{
    if (m_fedAll || m_ended)
        return false;
    // The bytes after m_position belong to the token still being scanned; once they exceed the
    // limit without completing, the token is refused instead of the buffer growing further.
    if (m_buffer.size() - m_position > m_maxToken) {
        m_tooLong = true;
        fail(QStringLiteral("it holds a text or tag longer than a workbook allows"));
        return false;
    }
    // Dropping consumed bytes moves the data, so views from name(), rawText() and attribute() are
    // stale after this; use them before the following next().
    m_buffer.remove(0, m_position);
    m_position = 0;
    QByteArray chunk;
    if (!m_feed(chunk)) {
        m_feedFailed = true;
        fail(QStringLiteral("it cannot be unpacked"));
        return false;
    }
    // An empty chunk is the feed's end marker.
    if (chunk.isEmpty()) {
        m_fedAll = true;
        return false;
    }
    m_buffer += chunk;
    return true;
}

QByteArrayView XmlScanner::attribute(QByteArrayView qualifiedName) const
{
    for (const Attribute& a : m_attributes)
        if (QByteArrayView(m_buffer.constData() + a.nameFrom, a.nameLength) == qualifiedName)
            return QByteArrayView(m_buffer.constData() + a.valueFrom, a.valueLength);
    return {};
}

bool XmlScanner::appendText(QByteArray& out) const
{
    // Ordinary text needs entity decoding; CDATA content keeps '&' literal.
    if (!m_textIsCdata)
        return appendDecoded(m_text, out);
    // Character data is taken as it is, but for its line ends.
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        if (m_text[i] != '\r') {
            out += m_text[i];
            continue;
        }
        // A lone CR and a CR LF pair each become one LF, as XML's line-end handling requires.
        out += '\n';
        if (i + 1 < m_text.size() && m_text[i + 1] == '\n')
            ++i;
    }
    return true;
}

// Copies runs free of '&' and CR in one append each. On false, out already holds the text decoded
// up to the bad reference.
bool XmlScanner::appendDecoded(QByteArrayView raw, QByteArray& out)
{
    const char* p = raw.data();
    const char* const end = p + raw.size();
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '&' && *p != '\r')
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        if (*p == '\r') {
            out += '\n';
            p += (p + 1 < end && p[1] == '\n') ? 2 : 1;
            continue;
        }
        const char* semicolon = p + 1;
        // Looks at most 13 bytes past '&' for the ';', enough for "#x" and eight digits, so a
        // stray '&' in a long text fails without scanning on to a distant ';'.
        while (semicolon < end && *semicolon != ';' && semicolon - p <= 12)
            ++semicolon;
        // A bare '&' or a reference cut off by the end of raw makes the whole text invalid.
        if (semicolon >= end || *semicolon != ';')
            return false;
        const char32_t c = referenced(QByteArrayView(p + 1, semicolon - p - 1));
        if (c == 0)
            return false;
        appendUtf8(c, out);
        p = semicolon + 1;
    }
    return true;
}

// Returns from unchanged when the first byte cannot begin a name (a digit, '-' or '.') or is no
// name byte, so callers detect a missing name by comparing with the start. Returning the buffer
// size means the name may go on in bytes not yet fed.
qsizetype XmlScanner::nameEnd(qsizetype from) const
{
    const qsizetype size = m_buffer.size();
    if (from < size) {
        const char first = m_buffer[from];
        if ((first >= '0' && first <= '9') || first == '-' || first == '.')
            return from;
    }
    while (from < size && isNameByte(static_cast<unsigned char>(m_buffer[from])))
        ++from;
    return from;
}

XmlScanner::Scan XmlScanner::scanStartTag(qsizetype at, Token& token)
{
    const qsizetype size = m_buffer.size();
    const char* data = m_buffer.constData();
    const qsizetype nameFrom = at;
    // m_position is not moved until the tag is complete, so after NeedMore the whole tag is
    // scanned again from its '<'.
    qsizetype p = nameEnd(at);
    if (p >= size)
        return Scan::NeedMore;
    if (p == nameFrom) {
        fail(QStringLiteral("it holds a tag without a name"));
        return Scan::Bad;
    }
    const qsizetype nameLength = p - nameFrom;
    // Cleared before the tag is known to be complete; entries left by a NeedMore return are
    // cleared again on the rescan.
    m_attributes.clear();
    bool selfClosing = false;
    bool damaged = false;
    for (;;) {
        // before lets the check below see whether any whitespace came before this attribute.
        const qsizetype before = p;
        while (p < size && isSpace(data[p]))
            ++p;
        if (p >= size)
            return Scan::NeedMore;
        if (data[p] == '>') {
            ++p;
            break;
        }
        if (data[p] == '/') {
            if (p + 1 >= size)
                return Scan::NeedMore;
            // '/' must be followed directly by '>'; anything else marks the tag damaged.
            damaged = data[p + 1] != '>';
            p += 2;
            selfClosing = true;
            break;
        }
        const qsizetype attributeFrom = p;
        const qsizetype attributeEnd = nameEnd(p);
        if (attributeEnd >= size)
            return Scan::NeedMore;
        // Attributes stand apart from the name and from each other.
        if (p == before || attributeEnd == attributeFrom) {
            damaged = true;
            break;
        }
        p = attributeEnd;
        while (p < size && isSpace(data[p]))
            ++p;
        if (p >= size)
            return Scan::NeedMore;
        if (data[p] != '=') {
            damaged = true;
            break;
        }
        ++p;
        while (p < size && isSpace(data[p]))
            ++p;
        if (p >= size)
            return Scan::NeedMore;
        const char quote = data[p];
        if (quote != '"' && quote != '\'') {
            damaged = true;
            break;
        }
        ++p;
        // The value runs to the next quote of the same kind, so the other kind may appear inside
        // it.
        const void* close = std::memchr(data + p, quote, size_t(size - p));
        if (!close)
            return Scan::NeedMore;
        const qsizetype valueEnd = static_cast<const char*>(close) - data;
        // '<' is not allowed inside an attribute value.
        if (std::memchr(data + p, '<', size_t(valueEnd - p))) {
            damaged = true;
            break;
        }
        // Stored as offsets into m_buffer and read back by attribute().
        m_attributes.append({attributeFrom, attributeEnd - attributeFrom, p, valueEnd - p});
        p = valueEnd + 1;
    }
    if (damaged) {
        fail(QStringLiteral("the tag <%1> is damaged").arg(QString::fromUtf8(data + nameFrom, nameLength)));
        return Scan::Bad;
    }
    // Once the root has been closed, no further start tag may open at depth zero.
    if (m_openStarts.isEmpty() && m_rootSeen) {
        fail(QStringLiteral("it holds more than one document element"));
        return Scan::Bad;
    }
    // Checked before pushing, so at most kMaxDepth elements are open at once.
    if (m_openStarts.size() >= kMaxDepth) {
        fail(QStringLiteral("its tags nest deeper than %1").arg(kMaxDepth));
        return Scan::Bad;
    }
    m_rootSeen = true;
    // m_openStarts holds where each open name begins in m_openNames, so the innermost name is the
    // slice from the last start to the end.
    m_openStarts.append(m_openNames.size());
    m_openNames.append(data + nameFrom, nameLength);
    m_name = localName(QByteArrayView(data + nameFrom, nameLength));
    // A self-closing tag reports StartElement now and its EndElement on the following next(),
    // which also pops its name.
    m_pendingEnd = selfClosing;
    m_position = p;
    token = Token::StartElement;
    return Scan::Done;
}

XmlScanner::Scan XmlScanner::scanEndTag(qsizetype at, Token& token)
{
    const qsizetype size = m_buffer.size();
    const char* data = m_buffer.constData();
    qsizetype p = nameEnd(at);
    if (p >= size)
        return Scan::NeedMore;
    const QByteArrayView qualified(data + at, p - at);
    while (p < size && isSpace(data[p]))
        ++p;
    if (p >= size)
        return Scan::NeedMore;
    // An empty name, or anything other than whitespace before '>', is refused.
    if (qualified.isEmpty() || data[p] != '>') {
        fail(QStringLiteral("it holds a damaged end tag"));
        return Scan::Bad;
    }
    // The end tag must repeat the innermost open name exactly, prefix included: after <a:row>,
    // </row> fails.
    if (m_openStarts.isEmpty() || QByteArrayView(m_openNames).sliced(m_openStarts.last()) != qualified) {
        fail(QStringLiteral("the end tag </%1> closes no open tag").arg(QString::fromUtf8(qualified)));
        return Scan::Bad;
    }
    m_openNames.truncate(m_openStarts.last());
    m_openStarts.removeLast();
    m_name = localName(qualified);
    m_position = p + 1;
    token = Token::EndElement;
    return Scan::Done;
}

XmlScanner::Scan XmlScanner::scanMarkup(Token& token)
{
    // Returns Done with token End for markup that carries nothing (comments, declarations).
    const qsizetype size = m_buffer.size();
    // at is the byte after '<'.
    const qsizetype at = m_position + 1;
    if (at >= size)
        return Scan::NeedMore;
    const std::string_view rest = viewOf(m_buffer, at);
    // Example: rest "!-" against "!--" answers -1, so the caller waits for more bytes; "!x"
    // answers 0.
    auto startsWith = [&rest](std::string_view prefix) {
        // -1: too few bytes to tell
        const size_t n = std::min(prefix.size(), rest.size());
        if (rest.substr(0, n) != prefix.substr(0, n))
            return 0;
        return n == prefix.size() ? 1 : -1;
    };
    // Moves past close, searching rest from offset from; token End tells next() to keep scanning.
    auto skipTo = [&](std::string_view close, qsizetype from) -> Scan {
        const size_t found = rest.find(close, size_t(from));
        if (found == std::string_view::npos)
            return Scan::NeedMore;
        m_position = at + qsizetype(found + close.size());
        token = Token::End;
        return Scan::Done;
    };
    switch (m_buffer[at]) {
    case '/':
        return scanEndTag(at + 1, token);
    case '?': {
        // Processing instructions are skipped; only the XML declaration's encoding is inspected.
        const size_t close = rest.find("?>");
        if (close == std::string_view::npos)
            return Scan::NeedMore;
        const std::string_view body = rest.substr(1, close - 1);
        // Only "xml" followed by a space, tab or newline counts as the declaration; any other
        // processing instruction is skipped without a look.
        if (body.substr(0, 4) == "xml " || body.substr(0, 4) == "xml\t" || body.substr(0, 4) == "xml\n") {
            const size_t e = body.find("encoding");
            if (e != std::string_view::npos) {
                // The first quote after "encoding" opens the value and the same quote character
                // closes it; a missing quote leaves the name empty, which fails the UTF-8 test
                // below.
                size_t q = body.find_first_of("\"'", e);
                const size_t qe = q == std::string_view::npos ? q : body.find(body[q], q + 1);
                const std::string_view name = qe == std::string_view::npos ? "" : body.substr(q + 1, qe - q - 1);
                if (QByteArrayView(name.data(), qsizetype(name.size())).compare("utf-8", Qt::CaseInsensitive) != 0 &&
                    QByteArrayView(name.data(), qsizetype(name.size())).compare("utf8", Qt::CaseInsensitive) != 0) {
                    fail(QStringLiteral("it is not written in UTF-8"));
                    return Scan::Bad;
                }
            }
        }
        m_position = at + qsizetype(close + 2);
        token = Token::End;
        return Scan::Done;
    }
    case '!': {
        // Both prefix checks can answer -1, so a buffer ending in "<!-" or "<![CD" waits for more
        // bytes instead of being taken for a document type.
        const int comment = startsWith("!--");
        if (comment < 0)
            return Scan::NeedMore;
        if (comment > 0)
            return skipTo("-->", 3);
        const int cdata = startsWith("![CDATA[");
        if (cdata < 0)
            return Scan::NeedMore;
        if (cdata > 0) {
            const size_t close = rest.find("]]>", 8);
            if (close == std::string_view::npos)
                return Scan::NeedMore;
            // CDATA is text, so it must lie inside the document element like any other text.
            if (m_openStarts.isEmpty()) {
                fail(QStringLiteral("it holds text outside its document element"));
                return Scan::Bad;
            }
            // Skips the eight bytes of "![CDATA[" and stops before "]]>", so the view holds just
            // the section's content.
            m_text = QByteArrayView(m_buffer.constData() + at + 8, qsizetype(close) - 8);
            m_textIsCdata = true;
            m_position = at + qsizetype(close + 3);
            token = Token::Text;
            return Scan::Done;
        }
        // Workbooks never declare a document type; one could declare entities that expand without end.
        fail(QStringLiteral("it declares a document type"));
        return Scan::Bad;
    }
    default:
        // Anything else after '<' is taken as a start tag; scanStartTag refuses it when no name
        // follows.
        return scanStartTag(at, token);
    }
}

XmlScanner::Token XmlScanner::next()
{
    // fail() sets both m_ended and m_error, so the error state persists across calls; a clean end
    // answers End again.
    if (m_ended)
        return m_error.isEmpty() ? Token::End : Token::Error;
    // Pops the element opened by a self-closing tag; m_name still holds its name from
    // scanStartTag.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_openNames.truncate(m_openStarts.last());
        m_openStarts.removeLast();
        return Token::EndElement;
    }
    for (;;) {
        // All bytes consumed and no more input: a clean End needs a root to have been seen and
        // every element closed.
        if (m_position >= m_buffer.size() && !more()) {
            if (!m_error.isEmpty())
                return Token::Error;
            if (!m_openStarts.isEmpty() || !m_rootSeen)
                return fail(QStringLiteral("it ends early"));
            m_ended = true;
            return Token::End;
        }
        // Only before the root and at the start of the buffer is a leading three-byte mark
        // skipped.
        if (m_position == 0 && !m_rootSeen && m_buffer.startsWith("\xEF\xBB\xBF"))
            m_position = 3;
        if (m_position == 0 && !m_rootSeen && (m_buffer.startsWith("\xFF\xFE") || m_buffer.startsWith("\xFE\xFF")))
            return fail(QStringLiteral("it is not written in UTF-8"));
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        // A buffer holding only the skipped mark leaves nothing to scan, so the loop fetches
        // again.
        if (m_position >= size)
            continue;
        if (data[m_position] == '<') {
            Token token = Token::End;
            const Scan scan = scanMarkup(token);
            if (scan == Scan::Bad)
                return Token::Error;
            // Incomplete markup: fetch more and rescan from the same '<'; with no input left the
            // part ended early.
            if (scan == Scan::NeedMore) {
                if (!more())
                    return m_error.isEmpty() ? fail(QStringLiteral("it ends early")) : Token::Error;
                continue;
            }
            // Comments, processing instructions and the declaration come back as End and are
            // skipped here.
            if (token == Token::End)
                continue;
            return token;
        }
        const void* lt = std::memchr(data + m_position, '<', size_t(size - m_position));
        // Text with no '<' after it may continue in the next chunk, so it waits until a '<' or the
        // end of input bounds it; more() applies the size limit to it meanwhile.
        if (!lt && !m_fedAll) {
            // When more() finds the end it sets m_fedAll, and the next pass reports the remaining
            // text.
            if (!more() && !m_error.isEmpty())
                return Token::Error;
            continue;
        }
        const qsizetype end = lt ? static_cast<const char*>(lt) - data : size;
        const QByteArrayView text(data + m_position, end - m_position);
        m_position = end;
        // Only whitespace may stand outside the document element.
        if (m_openStarts.isEmpty()) {
            for (char c : text)
                if (!isSpace(c))
                    return fail(QStringLiteral("it holds text outside its document element"));
            continue;
        }
        // Kept raw; each '<' ends a text token, so a comment or CDATA section inside text splits
        // it into several Text tokens.
        m_text = text;
        m_textIsCdata = false;
        return Token::Text;
    }
}

}  // namespace sheets
