// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/sqliterows.h"

#include "ringdesk/core/driverhandle.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace sheets {

namespace {

// Deleter for the statement's unique_ptr, so that each prepared statement is finalized when its
// owner goes out of scope, including on an early return.
struct Finalize {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

// As Qt's driver binds: a null value (a null string or bytes too) as NULL, text as UTF-16.
int bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    // The null check comes before the type switch, so a null of any type binds NULL. This is what
    // lets bindable() accept every null.
    if (value.isNull())
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::QString: {
        const auto* text = static_cast<const QString*>(value.constData());
        if (text->isNull())
            return sqlite3_bind_null(statement, index);
        // SQLITE_STATIC tells SQLite not to copy the text, so the QString must outlive the step.
        // The length is in bytes: "abc" gives 3 × 2 = 6.
        return sqlite3_bind_text16(statement, index, text->constData(), int(text->size() * sizeof(QChar)),
                                   SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(value.constData());
        if (bytes->isNull())
            return sqlite3_bind_null(statement, index);
        return sqlite3_bind_blob(statement, index, bytes->constData(), int(bytes->size()), SQLITE_STATIC);
    }
    case QMetaType::Bool:
    case QMetaType::Int:
        return sqlite3_bind_int(statement, index, value.toInt());
    // UInt goes to the 64-bit bind so that values above INT_MAX keep their value; 4000000000 would
    // not fit sqlite3_bind_int.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    default:
        return SQLITE_MISUSE;  // bindable() keeps such values away
    }
}

}  // namespace

bool SqliteRows::usable(const QSqlDatabase& db)
{
    return sqliteHandle(db) != nullptr;
}

// The accepted types match the cases bind() handles. A null of any type counts as bindable because
// bind() tests isNull first.
bool SqliteRows::bindable(const QVariant& value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// Rows go in chunks of perStatement, and perStatement must be at least 1 for the loop to advance.
// At most two statements are prepared: 600 rows at 250 per statement run as 250, 250 and 100, with
// "full" prepared once and run twice and "last" run once. An empty rows list prepares nothing and
// returns true.
bool SqliteRows::insert(const QSqlDatabase& db, const QString& head, const QString& tuple, int perStatement,
                        const QList<QList<QVariant>>& rows, const QList<int>& columns, QString* error)
{
    sqlite3* handle = sqliteHandle(db);
    if (!handle) {
        *error = QStringLiteral("the connection is not a SQLite one");
        return false;
    }
    // Copies the connection's latest message into *error and yields false, so a failure can be
    // returned in one expression.
    auto failed = [&] {
        *error = QString::fromUtf8(sqlite3_errmsg(handle));
        return false;
    };
    // Finalized before returning, so that no statement outlives the call or the connection.
    using Statement = std::unique_ptr<sqlite3_stmt, Finalize>;
    // Builds head plus n tuples joined by ", ". For n = 2: head followed by "(?, ?), (?, ?)". The
    // text length is passed in bytes.
    auto prepare = [&](qsizetype n, Statement* statement) {
        QString text = head;
        for (qsizetype i = 0; i < n; ++i)
            text += (i ? QStringLiteral(", ") : QString()) + tuple;
        sqlite3_stmt* raw = nullptr;
        const int rc = sqlite3_prepare16_v2(handle, text.constData(), int(text.size() * sizeof(QChar)), &raw, nullptr);
        // Handed to the owner even when preparing failed, so whatever SQLite returned is still
        // finalized.
        statement->reset(raw);
        return rc == SQLITE_OK;
    };
    Statement full, last;
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const qsizetype n = std::min<qsizetype>(perStatement, rows.size() - start);
        Statement& q = n == perStatement ? full : last;
        if (!q && !prepare(n, &q))
            return failed();
        // Parameters are numbered from 1, row by row: with two columns, row 0 takes 1 and 2, and
        // row 1 takes 3 and 4.
        int p = 0;
        for (qsizetype r = start; r < start + n; ++r)
            for (int c : columns)
                if (bind(q.get(), ++p, rows[r][c]) != SQLITE_OK)
                    return failed();
        const int rc = sqlite3_step(q.get());
        const bool ok = rc == SQLITE_DONE || failed();  // the step's own message, before reset
        // Resetting lets the same statement be bound and stepped again for the next chunk, since a
        // stepped statement refuses new bindings until reset.
        sqlite3_reset(q.get());
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace sheets
