#include "ringdesk/features/numbers/usernumberstore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace numbers {

namespace {

constexpr int kTeleColumns = 6;
constexpr int kBatchRows = 200;  // rows per INSERT: few round trips, well under any engine's bound limit

struct NumberRow {
    qlonglong userId;
    QString field, canonical, extension;
};

}  // namespace

UserNumberStore::UserNumberStore(QString connectionName, const SqlDialect& dialect, NumberReader reader)
    : m_connection(std::move(connectionName)), m_dialect(&dialect), m_reader(std::move(reader))
{
}

QString UserNumberStore::tele(int k) const
{
    return m_dialect->quote(QStringLiteral("Tele%1").arg(k));
}

QStringList UserNumberStore::schemaStatements() const
{
    const SqlDialect& d = *m_dialect;
    const QString integer = d.columnType(SqlDialect::ColumnType::Integer);
    const QString text = d.columnType(SqlDialect::ColumnType::Text);
    return {QStringLiteral("CREATE TABLE IF NOT EXISTS ") + d.quote("UserNumbers") + QStringLiteral(" (") +
                d.quote("UserID") + u' ' + integer + QStringLiteral(" NOT NULL, ") + d.quote("Field") + u' ' +
                text + QStringLiteral(", ") + d.quote("Canonical") + u' ' + text + QStringLiteral(", ") +
                d.quote("Extension") + u' ' + text + u')',
            QStringLiteral("CREATE INDEX IF NOT EXISTS ") + d.quote("ix_UserNumbers_Canonical") +
                QStringLiteral(" ON ") + d.quote("UserNumbers") + QStringLiteral(" (") + d.quote("Canonical") +
                u')',
            QStringLiteral("CREATE INDEX IF NOT EXISTS ") + d.quote("ix_UserNumbers_UserID") +
                QStringLiteral(" ON ") + d.quote("UserNumbers") + QStringLiteral(" (") + d.quote("UserID") + u')',
            QStringLiteral("CREATE TABLE IF NOT EXISTS ") + d.quote("UserNumbersDue") + QStringLiteral(" (") +
                d.quote("UserID") + u' ' + integer + QStringLiteral(" NOT NULL)")};
}

QStringList UserNumberStore::triggerStatements() const
{
    const SqlDialect& d = *m_dialect;
    QStringList teles;
    for (int k = 1; k <= kTeleColumns; ++k)
        teles << tele(k);
    const QString due = QStringLiteral("INSERT INTO ") + d.quote("UserNumbersDue") + QStringLiteral(" (") +
                        d.quote("UserID") + QStringLiteral(") VALUES ");
    const QString users = d.quote("Users");
    const QString id = d.quote("ID");
    if (d.engine() == SqlEngine::Sqlite) {
        auto trigger = [&](const QString& name, const QString& event, const QString& row) {
            return QStringLiteral("CREATE TRIGGER IF NOT EXISTS ") + d.quote(name) + QStringLiteral(" AFTER ") +
                   event + QStringLiteral(" ON ") + users + QStringLiteral(" BEGIN ") + due + u'(' + row +
                   u'.' + id + QStringLiteral("); END");
        };
        return {trigger(QStringLiteral("tr_Users_numbers_insert"), QStringLiteral("INSERT"), QStringLiteral("NEW")),
                trigger(QStringLiteral("tr_Users_numbers_update"),
                        QStringLiteral("UPDATE OF ") + teles.join(QStringLiteral(", ")), QStringLiteral("NEW")),
                trigger(QStringLiteral("tr_Users_numbers_delete"), QStringLiteral("DELETE"), QStringLiteral("OLD"))};
    }
    const QString function = d.quote("UserNumbers_due");
    const QString trigger = d.quote("tr_Users_numbers");
    return {QStringLiteral("CREATE OR REPLACE FUNCTION ") + function +
                QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "IF TG_OP = 'DELETE' THEN ") +
                due + QStringLiteral("(OLD.") + id + QStringLiteral("); RETURN OLD; END IF; ") + due +
                QStringLiteral("(NEW.") + id + QStringLiteral("); RETURN NEW; END $$"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + trigger + QStringLiteral(" ON ") + users,
            QStringLiteral("CREATE TRIGGER ") + trigger + QStringLiteral(" AFTER INSERT OR DELETE OR UPDATE OF ") +
                teles.join(QStringLiteral(", ")) + QStringLiteral(" ON ") + users +
                QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION ") + function + QStringLiteral("()")};
}

bool UserNumberStore::lockAgainstOtherDesks(QSqlDatabase& db)
{
    // Desks that start together on one server would create the same table and triggers at once,
    // which PostgreSQL refuses to the second; the lock ends with the transaction.
    if (m_dialect->engine() != SqlEngine::Postgres)
        return true;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(1380535879)")))
        return true;
    m_error = q.lastError().text();
    db.rollback();
    return false;
}

bool UserNumberStore::ensureSchema(bool* needsBuild)
{
    m_error.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    const bool existed = db.tables().contains(QStringLiteral("UserNumbers"), Qt::CaseInsensitive);
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!lockAgainstOtherDesks(db))
        return false;
    for (const QString& statement : schemaStatements() + triggerStatements()) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            m_error = q.lastError().text() + u'\n' + statement;
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        m_error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (needsBuild)
        *needsBuild = !existed;
    return true;
}

namespace {

// Appends the rows of one contact's telephone columns (query positions 1 … 6 after the ID).
void addRows(const NumberReader& reader, const QSqlQuery& users, QList<NumberRow>& rows)
{
    const qlonglong id = users.value(0).toLongLong();
    for (int k = 1; k <= kTeleColumns; ++k) {
        const QString text = users.value(k).toString();
        if (text.trimmed().isEmpty())
            continue;
        const CanonicalNumber n = reader.read(text);
        if (!n.number.isEmpty())
            rows.append({id, QStringLiteral("Tele%1").arg(k), n.number, n.extension});
    }
}

}  // namespace

bool UserNumberStore::build(const Progress& progress)
{
    m_error.clear();
    const SqlDialect& d = *m_dialect;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    int total = 0;
    {
        QSqlQuery count(db);
        if (count.exec(QStringLiteral("SELECT COUNT(*) FROM ") + d.quote("Users")) && count.next())
            total = count.value(0).toInt();
    }
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    if (!lockAgainstOtherDesks(db))
        return false;
    auto fail = [&](const QSqlQuery& q) {
        m_error = q.lastError().text();
        db.rollback();
        return false;
    };
    for (const char* table : {"UserNumbers", "UserNumbersDue"}) {
        QSqlQuery clear(db);
        if (!clear.exec(QStringLiteral("DELETE FROM ") + d.quote(QString::fromLatin1(table))))
            return fail(clear);
    }
    QSqlQuery users(db);
    users.setForwardOnly(true);
    QStringList columns{d.quote("ID")};
    for (int k = 1; k <= kTeleColumns; ++k)
        columns << tele(k);
    if (!users.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                    d.quote("Users")))
        return fail(users);

    const QString insertHead = QStringLiteral("INSERT INTO ") + d.quote("UserNumbers") + QStringLiteral(" (") +
                               d.quote("UserID") + QStringLiteral(", ") + d.quote("Field") + QStringLiteral(", ") +
                               d.quote("Canonical") + QStringLiteral(", ") + d.quote("Extension") +
                               QStringLiteral(") VALUES ");
    auto insertFor = [&](int n) {
        QStringList tuples;
        for (int i = 0; i < n; ++i)
            tuples << QStringLiteral("(?, ?, ?, ?)");
        return insertHead + tuples.join(QStringLiteral(", "));
    };
    auto write = [&](QSqlQuery& q, const QList<NumberRow>& rows) {
        int i = 0;
        for (const NumberRow& r : rows) {
            q.bindValue(i++, r.userId);
            q.bindValue(i++, r.field);
            q.bindValue(i++, r.canonical);
            q.bindValue(i++, r.extension);
        }
        return q.exec();
    };

    // All rows are read before the first insert: the server driver cannot run a statement while
    // another one's rows are still coming.
    QList<NumberRow> rows;
    int done = 0;
    while (users.next()) {
        addRows(m_reader, users, rows);
        if (++done % 1000 == 0 && progress && !progress(done, total)) {
            db.rollback();
            m_error = QStringLiteral("cancelled");
            return false;
        }
    }
    users.finish();
    QSqlQuery batch(db);
    if (!batch.prepare(insertFor(kBatchRows)))
        return fail(batch);
    qsizetype at = 0;
    for (; at + kBatchRows <= rows.size(); at += kBatchRows)
        if (!write(batch, rows.mid(at, kBatchRows)))
            return fail(batch);
    if (at < rows.size()) {
        QSqlQuery rest(db);
        if (!rest.prepare(insertFor(int(rows.size() - at))) || !write(rest, rows.mid(at)))
            return fail(rest);
    }
    if (!db.commit()) {
        m_error = db.lastError().text();
        db.rollback();
        return false;
    }
    if (progress)
        progress(total, total);
    return true;
}

bool UserNumberStore::catchUp()
{
    m_error.clear();
    const SqlDialect& d = *m_dialect;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QList<qlonglong> due;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT DISTINCT ") + d.quote("UserID") + QStringLiteral(" FROM ") +
                    d.quote("UserNumbersDue"))) {
            m_error = q.lastError().text();
            return false;
        }
        while (q.next())
            due << q.value(0).toLongLong();
    }
    if (due.isEmpty())
        return true;
    if (!db.transaction()) {
        m_error = db.lastError().text();
        return false;
    }
    QSqlQuery forget(db), drop(db), read(db), insert(db);
    QStringList columns{d.quote("ID")};
    for (int k = 1; k <= kTeleColumns; ++k)
        columns << tele(k);
    // The note goes first: a write after this reading notes the contact again.
    forget.prepare(QStringLiteral("DELETE FROM ") + d.quote("UserNumbersDue") + QStringLiteral(" WHERE ") +
                   d.quote("UserID") + QStringLiteral(" = ?"));
    drop.prepare(QStringLiteral("DELETE FROM ") + d.quote("UserNumbers") + QStringLiteral(" WHERE ") +
                 d.quote("UserID") + QStringLiteral(" = ?"));
    read.prepare(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                 d.quote("Users") + QStringLiteral(" WHERE ") + d.quote("ID") + QStringLiteral(" = ?"));
    insert.prepare(QStringLiteral("INSERT INTO ") + d.quote("UserNumbers") + QStringLiteral(" (") +
                   d.quote("UserID") + QStringLiteral(", ") + d.quote("Field") + QStringLiteral(", ") +
                   d.quote("Canonical") + QStringLiteral(", ") + d.quote("Extension") +
                   QStringLiteral(") VALUES (?, ?, ?, ?)"));
    for (const qlonglong id : due) {
        QList<NumberRow> rows;
        forget.bindValue(0, id);
        drop.bindValue(0, id);
        read.bindValue(0, id);
        bool ok = forget.exec() && drop.exec() && read.exec();
        if (ok && read.next())
            addRows(m_reader, read, rows);
        read.finish();
        for (const NumberRow& r : rows) {
            insert.bindValue(0, r.userId);
            insert.bindValue(1, r.field);
            insert.bindValue(2, r.canonical);
            insert.bindValue(3, r.extension);
            ok = ok && insert.exec();
        }
        if (!ok) {
            m_error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        m_error = db.lastError().text();
        db.rollback();
        return false;
    }
    return true;
}

QList<qlonglong> UserNumberStore::sameNumber(const QString& text)
{
    const CanonicalNumber n = m_reader.read(text);
    QList<qlonglong> ids;
    if (n.number.isEmpty())
        return ids;
    const SqlDialect& d = *m_dialect;
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT DISTINCT ") + d.quote("UserID") + QStringLiteral(" FROM ") +
              d.quote("UserNumbers") + QStringLiteral(" WHERE ") + d.quote("Canonical") +
              QStringLiteral(" = ? ORDER BY ") + d.quote("UserID"));
    q.addBindValue(n.number);
    if (!q.exec()) {
        m_error = q.lastError().text();
        return ids;
    }
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

}  // namespace numbers
