// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/pgcopy.h"

#include "ringdesk/core/driverhandle.h"

#include <QSqlDriver>

#include <algorithm>
#include <cstring>

#include <libpq-fe.h>

namespace sheets {

namespace {

// The driver's own connection; it stays the driver's (never closed here).
PGconn* connectionOf(const QSqlDatabase& db)
{
    // Null for a database that is not valid or not open, so each caller tests one pointer before
    // any libpq call.
    return db.isValid() && db.isOpen() ? postgresHandle(db) : nullptr;
}

QString messageOf(PGconn* connection)
{
    // Trimmed so that surrounding white space, such as a closing newline of libpq's message, does
    // not reach the operator's text.
    return QString::fromUtf8(PQerrorMessage(connection)).trimmed();
}

}  // namespace

bool PgCopy::usable(const QSqlDatabase& db)
{
    PGconn* connection = connectionOf(db);
    // Only an open connection whose libpq status is CONNECTION_OK counts; a broken one is refused
    // before any COPY starts.
    return connection && PQstatus(connection) == CONNECTION_OK;
}

void PgCopy::appendValue(const QVariant& value, QByteArray& out)
{
    // COPY's text form reads \N as NULL, so both an invalid and a null QVariant become a database
    // NULL.
    if (!value.isValid() || value.isNull()) {
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (value.typeId()) {
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return;
    case QMetaType::Int:
        out += QByteArray::number(value.toInt());
        return;
    case QMetaType::Double:
        // 17 significant digits let a double come back exactly; 0.1, for example, is sent as
        // 0.10000000000000001.
        out += QByteArray::number(value.toDouble(), 'g', 17);
        return;
    case QMetaType::Bool:
        out += value.toBool() ? "t" : "f";
        return;
    default:
        // Every other type goes as its string form in UTF-8 and is escaped below; bytes of
        // multi-byte UTF-8 characters are all 0x80 or above and never match a special character.
        text = value.toString().toUtf8();
        break;
    }
    // Backslash, tab and the line ends are the text form's own characters.
    const char* p = text.constData();
    const char* const end = p + text.size();
    // Copies each run of ordinary bytes in one append and replaces each special byte with its
    // two-character escape: "a<tab>b" becomes a, backslash, t, b.
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '\\' && *p != '\t' && *p != '\n' && *p != '\r')
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        out += *p == '\\' ? "\\\\" : *p == '\t' ? "\\t" : *p == '\n' ? "\\n" : "\\r";
        ++p;
    }
}

bool PgCopy::copy(const QSqlDatabase& db, const QString& statement, const QByteArray& rows, QString* error)
{
    PGconn* connection = connectionOf(db);
    if (!connection) {
        *error = QStringLiteral("the connection cannot copy rows");
        return false;
    }
    // The server answers a COPY FROM STDIN with PGRES_COPY_IN when it is ready for data; any other
    // status carries its refusal message.
    PGresult* start = PQexec(connection, statement.toUtf8().constData());
    const bool copying = PQresultStatus(start) == PGRES_COPY_IN;
    if (!copying)
        *error = QString::fromUtf8(PQresultErrorMessage(start)).trimmed();
    PQclear(start);
    if (!copying)
        return false;
    // Sent in pieces of 1 MiB because PQputCopyData takes an int length: 2.5 MiB goes as 1, 1 and
    // 0.5 MiB, and the loop stops at the first failed piece.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    bool sent = true;
    for (qsizetype from = 0; sent && from < rows.size(); from += kPiece)
        sent = PQputCopyData(connection, rows.constData() + from, int(std::min(kPiece, rows.size() - from))) == 1;
    if (!sent)
        *error = messageOf(connection);
    // Ending with an error text makes the server abort the COPY instead of keeping the rows
    // already sent; the first error message found is the one kept.
    if (PQputCopyEnd(connection, sent ? nullptr : "the rows could not be sent") != 1 && sent) {
        *error = messageOf(connection);
        sent = false;
    }
    // The outcome, then nothing: the driver expects the connection idle.
    bool ok = sent;
    // Drains every result until libpq returns null, keeping only the first failure's message.
    while (PGresult* result = PQgetResult(connection)) {
        if (PQresultStatus(result) != PGRES_COMMAND_OK) {
            if (ok)
                *error = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
            ok = false;
        }
        PQclear(result);
    }
    return ok;
}

}  // namespace sheets
