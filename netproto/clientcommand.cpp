// SPDX-License-Identifier: GPL-3.0-or-later
#include "netproto/clientcommand.h"

#include "netproto/tcpport.h"

#include <QRegularExpression>

namespace {

bool isBlankOrControl(QChar c)
{
    // Space and every code unit below it count; other Unicode whitespace does not.
    return c.unicode() <= 0x20;
}

// Unlike QString::trimmed, strips only what isBlankOrControl accepts, from both ends; an all-blank
// text gives an empty string.
QString trimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin))) {
        ++begin;
    }
    while (end > begin && isBlankOrControl(text.at(end - 1))) {
        --end;
    }
    return text.mid(begin, end - begin);
}

bool equalsNoCase(const QString& a, const char* b)
{
    // The literal is compared as Latin-1, ignoring case.
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

ClientCommand make(CommandKind kind, int index = 0, const QString& text = {})
{
    // index and text take the arguments; since and error keep their defaults.
    ClientCommand c;
    c.kind = kind;
    c.index = index;
    c.text = text;
    return c;
}

ClientCommand bad(const QString& what)
{
    // index stays 0 and text empty; only error says what failed.
    ClientCommand c;
    c.kind = CommandKind::BadArgument;
    c.error = what;
    return c;
}

// An argument that must be an index: a command of the given kind, or BadArgument.
ClientCommand indexed(CommandKind kind, const QString& argument)
{
    // "3" gives the kind with index 3; "x" gives BadArgument "'x' is not a valid integer value".
    // Negative numbers pass here unchanged.
    int n = 0;
    if (!parseDecimal(argument, n)) {
        return bad(QStringLiteral("'%1' is not a valid integer value").arg(argument));
    }
    return make(kind, n);
}

// The keywords are checked before the empty and index cases, so "port", "ver" and "all" in any
// case never become indexes.
ClientCommand parseGet(const QString& arg)
{
    if (equalsNoCase(arg, "port")) {
        return make(CommandKind::GetPort);
    }
    if (equalsNoCase(arg, "ver")) {
        return make(CommandKind::GetVersion);
    }
    if (equalsNoCase(arg, "all")) {
        return make(CommandKind::GetAll);
    }
    if (arg.isEmpty()) {
        return make(CommandKind::GetOldest);
    }
    return indexed(CommandKind::GetIndex, arg);
}

ClientCommand parseRead(const QString& arg)
{
    if (equalsNoCase(arg, "all")) {
        return make(CommandKind::ReadAll);
    }
    if (arg.isEmpty()) {
        return make(CommandKind::ReadNewest);
    }
    // The shortest date parseClientDateTime accepts (four-digit year, separator, one-digit month,
    // separator, one-digit day) is eight characters, so anything shorter can only be an index.
    if (arg.size() < 8) {
        return indexed(CommandKind::ReadIndex, arg);
    }
    ClientCommand c = make(CommandKind::ReadSince);
    if (!parseClientDateTime(arg, c.since)) {
        return bad(QStringLiteral("'%1' is not a valid date and time").arg(arg));
    }
    return c;
}

ClientCommand parseDel(const QString& arg)
{
    if (equalsNoCase(arg, "all")) {
        return make(CommandKind::DelAll);
    }
    if (arg.isEmpty()) {
        return make(CommandKind::DelOldest);
    }
    return indexed(CommandKind::DelIndex, arg);
}

ClientCommand parseSet(const QString& arg)
{
    static const QString port = QStringLiteral("port");
    static const QString socketPort = QStringLiteral("SocketPort");
    // The words are matched as prefixes, so "portable" gives SetPort with text "able". The name
    // after "port" is trimmed.
    if (arg.startsWith(port, Qt::CaseInsensitive)) {
        return make(CommandKind::SetPort, 0, trimBlanks(arg.mid(port.size())));
    }
    if (arg.startsWith(socketPort, Qt::CaseInsensitive)) {
        // rest is not trimmed: "SocketPort 8080" leaves " 8080", which parseDecimal accepts for
        // its leading blank; text keeps it as received.
        const QString rest = arg.mid(socketPort.size());
        int n = 0;
        if (!parseDecimal(rest, n)) {
            return bad(QStringLiteral("'%1' is not a valid integer value").arg(rest));
        }
        if (!netproto::isTcpPort(n)) {
            return bad(QStringLiteral("'%1' is not a TCP port").arg(rest));
        }
        return make(CommandKind::SetSocketPort, n, rest);
    }
    return make(CommandKind::SetOther);
}

ClientCommand parseConn(const QString& arg)
{
    if (arg.isEmpty()) {
        return make(CommandKind::ConnId);
    }
    // Unlike the other words, "count" must match exactly, case included.
    if (arg == QLatin1String("count")) {
        return make(CommandKind::ConnCount);
    }
    // The report "Connected: …" splits into the word "Conn" and the argument "ected: …", so "Conn"
    // is put back to rebuild the whole line.
    if (arg.startsWith(QLatin1String("ected: "), Qt::CaseInsensitive)) {
        return make(CommandKind::ConnReport, 0, QStringLiteral("Conn") + arg);
    }
    return indexed(CommandKind::ConnAddress, arg);
}

}  // namespace

// The word is always the first four characters, space or not: "get 3" gives "get" and "3", while
// "count" gives "coun" and "t", and "close" gives "clos" and "e".
CommandText splitCommandText(const QString& received)
{
    return {trimBlanks(received.left(4)), trimBlanks(received.mid(4))};
}

bool parseDecimal(const QString& text, int& value)
{
    // Leading spaces are allowed but not trailing ones, and there is nothing else around the
    // signed digits.
    static const QRegularExpression pattern(QStringLiteral("^[ ]*([+-]?[0-9]+)$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return false;
    }
    bool ok = false;
    const qlonglong n = m.captured(1).toLongLong(&ok);
    // Digits beyond 64 bits fail the conversion, and values outside 32 bits are refused; value is
    // untouched on every false.
    if (!ok || n < INT32_MIN || n > INT32_MAX) {
        return false;
    }
    value = static_cast<int>(n);
    return true;
}

bool parseClientDateTime(const QString& text, QDateTime& value)
{
    // The backreference \2 makes both date separators the same. The time needs hours and minutes;
    // seconds are optional, and milliseconds only follow seconds.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})"
                       "(?:[ T]+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) {
        return false;
    }
    const QDate date(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    QTime time(0, 0);
    if (!m.captured(5).isEmpty()) {
        // Milliseconds are a count, as the "time" reply writes them (".5" is 5 ms).
        const int msec = m.captured(8).isEmpty() ? 0 : m.captured(8).toInt();
        time = QTime(m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).isEmpty() ? 0 : m.captured(7).toInt(), msec);
    }
    // Out-of-range parts such as month 13 or hour 25 end here with value untouched.
    if (!date.isValid() || !time.isValid()) {
        return false;
    }
    // value is written before the last check, so a false from there leaves it holding the invalid
    // date-time.
    value = QDateTime(date, time);
    return value.isValid();
}

ClientCommand parseClientCommand(const QString& received)
{
    const CommandText t = splitCommandText(received);
    const QString& w = t.word;
    const QString& arg = t.argument;
    if (equalsNoCase(w, "get")) {
        return parseGet(arg);
    }
    if (equalsNoCase(w, "read")) {
        return parseRead(arg);
    }
    if (equalsNoCase(w, "dial")) {
        return make(CommandKind::Dial, 0, arg);
    }
    if (equalsNoCase(w, "del")) {
        return parseDel(arg);
    }
    if (equalsNoCase(w, "set")) {
        return parseSet(arg);
    }
    if (equalsNoCase(w, "add")) {
        return make(CommandKind::Add, 0, arg);
    }
    if (equalsNoCase(w, "coun")) {
        // Because the word is four characters, "count" arrives as "coun" with argument "t"; any
        // other argument gives CountOther.
        return make(arg == QLatin1String("t") ? CommandKind::Count : CommandKind::CountOther);
    }
    if (equalsNoCase(w, "conn")) {
        return parseConn(arg);
    }
    if (equalsNoCase(w, "time")) {
        return make(CommandKind::Time);
    }
    if (equalsNoCase(w, "open")) {
        return make(CommandKind::Open);
    }
    if (equalsNoCase(w, "clos")) {
        return make(CommandKind::Close);
    }
    return make(CommandKind::Unknown);
}

QString writeClientCommand(const ClientCommand& command)
{
    // Each indexed text keeps its space after the word, so "get 5" splits back into "get" and "5".
    const auto withIndex = [&command](const char* word) {
        return QLatin1String(word) + QString::number(command.index);
    };
    switch (command.kind) {
    case CommandKind::GetPort:
        return QStringLiteral("get port");
    case CommandKind::GetVersion:
        return QStringLiteral("get ver");
    case CommandKind::GetAll:
        return QStringLiteral("get all");
    case CommandKind::GetIndex:
        return withIndex("get ");
    case CommandKind::GetOldest:
        return QStringLiteral("get");
    case CommandKind::ReadAll:
        return QStringLiteral("read all");
    case CommandKind::ReadNewest:
        return QStringLiteral("read");
    case CommandKind::ReadIndex:
        return withIndex("read ");
    // The date part is always at least eight characters, so parseRead reads it back as ReadSince.
    // 5 ms is written ".5", which parseClientDateTime reads as 5.
    case CommandKind::ReadSince: {
        // Milliseconds travel as a count, as in the time reply; none are left out.
        QString text = command.since.toString(QStringLiteral("'read 'yyyy-MM-dd hh:mm:ss"));
        if (const int ms = command.since.time().msec())
            text += QLatin1Char('.') + QString::number(ms);
        return text;
    }
    case CommandKind::Dial:
        return command.text.isEmpty() ? QStringLiteral("dial") : QStringLiteral("dial ") + command.text;
    case CommandKind::DelAll:
        return QStringLiteral("del all");
    case CommandKind::DelIndex:
        return withIndex("del ");
    case CommandKind::DelOldest:
        return QStringLiteral("del");
    case CommandKind::SetPort:
        // "set port x" splits into "set" and "port x", and parseSet trims the name back to "x".
        return QStringLiteral("set port ") + command.text;
    case CommandKind::SetSocketPort:
        // The port is written from index, not from the received text.
        return withIndex("set SocketPort ");
    case CommandKind::Add:
        return QStringLiteral("add ") + command.text;
    case CommandKind::Count:
        // Read back as "coun" plus "t", which is the only argument giving Count.
        return QStringLiteral("count");
    case CommandKind::ConnId:
        return QStringLiteral("conn");
    case CommandKind::ConnCount:
        return QStringLiteral("conn count");
    case CommandKind::ConnReport:
        // text already holds the whole "Connected: …" line.
        return command.text;
    case CommandKind::ConnAddress:
        return withIndex("conn ");
    case CommandKind::Time:
        return QStringLiteral("time");
    case CommandKind::Open:
        return QStringLiteral("open");
    case CommandKind::Close:
        return QStringLiteral("close");
    case CommandKind::Unknown:
    case CommandKind::BadArgument:
    case CommandKind::SetOther:
    case CommandKind::CountOther:
        // These four kinds fall through to the empty string.
        break;
    }
    return QString();
}

QString connectedReport(const QString& address, const QDateTime& time)
{
    // Hours use HH, the 24-hour form; parseConn recognises the result by its "Conn" word and
    // "ected: " argument.
    return QStringLiteral("Connected: ") + address + time.toString(QStringLiteral(" yyyy-MM-dd HH:mm:ss"));
}
