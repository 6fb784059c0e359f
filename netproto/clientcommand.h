// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

// The commands a TCP client sends the service: written by the desk, split and classified by the
// service. Pure: no socket, queue or box.

// The command word is the first four characters, the argument the rest; both without leading
// and trailing blanks and control characters.
struct CommandText {
    QString word;
    QString argument;
    bool operator==(const CommandText&) const = default;
};
CommandText splitCommandText(const QString& received);

enum class CommandKind {
    Unknown,        // "Unknown Message"
    BadArgument,    // a number or date-time that does not convert: no reply, a log line
    GetPort,        // get port
    GetVersion,     // get ver
    GetAll,         // get all
    GetIndex,       // get n (index)
    GetOldest,      // get
    ReadAll,        // read all
    ReadNewest,     // read
    ReadIndex,      // read n (index)
    ReadSince,      // read <date-time> (since)
    Dial,           // dial [number] (text, may be empty)
    DelAll,         // del all
    DelIndex,       // del n (index)
    DelOldest,      // del
    SetPort,        // set port <name> (text)
    SetSocketPort,  // set SocketPort <n> (index = port, text = the rest as received)
    SetOther,       // set <anything else>: no reply
    Add,            // add <number> (text)
    Count,          // count
    CountOther,     // coun<anything else>: no reply
    ConnId,         // conn
    ConnCount,      // conn count
    ConnReport,     // Connected: … (text = "Connected: …", the line to log)
    ConnAddress,    // conn i (index)
    Time,
    Open,
    Close,
};

struct ClientCommand {
    CommandKind kind = CommandKind::Unknown;
    int index = 0;    // entry, connection or port number
    QString text;     // dial number, port name, number to add, log line, SocketPort rest
    QDateTime since;  // ReadSince
    QString error;    // BadArgument: what did not convert
};

ClientCommand parseClientCommand(const QString& received);

// The text that parseClientCommand reads back as the command: kind, index and text (ReadSince: its
// time). Kinds that stand for no one text (Unknown, BadArgument, SetOther, CountOther) give "".
QString writeClientCommand(const ClientCommand& command);

// The answer to the service's connection check: "Connected: " + address + " yyyy-mm-dd hh:nn:ss".
QString connectedReport(const QString& address, const QDateTime& time);

// A whole-text decimal integer with an optional sign, leading blanks allowed, within 32 bits.
bool parseDecimal(const QString& text, int& value);

// Date-times as clients send them: year-month-day with "-", "/" or "." between, optionally
// followed by hours:minutes, optional seconds and optional milliseconds. Local time.
bool parseClientDateTime(const QString& text, QDateTime& value);
