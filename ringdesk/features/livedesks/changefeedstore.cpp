// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/changefeedstore.h"

#include <QSqlError>
#include <QSqlQuery>

namespace livedesks::store {

namespace {

constexpr int kInstallLock = 0x52444e31;  // the advisory lock taken while the announcer is installed

// Row triggers catch every writer (desks, imports, the settings editor, psql). The payload names the
// writer's server process so that a desk can skip what it wrote itself.
const char* const kFunction = R"(CREATE OR REPLACE FUNCTION ringdesk_announce() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    row_id integer;
BEGIN
    IF TG_OP = 'DELETE' THEN row_id := OLD.id; ELSE row_id := NEW.id; END IF;
    PERFORM pg_notify('ringdesk_changes',
        TG_TABLE_NAME || ' ' || row_id || ' ' || lower(left(TG_OP, 1)) || ' ' || pg_backend_pid());
    RETURN NULL;
END $$)";

bool run(QSqlQuery& q, const QString& statement, QString* error)
{
    if (q.exec(statement))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace

bool installAnnouncer(QSqlDatabase& db, QString* error)
{
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'ringdesk_announce' "
                               "AND NOT tgisinternal"),
             error))
        return false;
    if (q.next() && q.value(0).toInt() >= 2)
        return true;
    // Desks starting together would replace the function under each other ("tuple concurrently
    // updated"): one installs at a time, the others find its work done.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = run(q, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kInstallLock), error) &&
              run(q, QStringLiteral("SELECT count(*) FROM pg_trigger WHERE tgname = 'ringdesk_announce' "
                                    "AND NOT tgisinternal"),
                  error);
    const bool present = ok && q.next() && q.value(0).toInt() >= 2;
    if (ok && !present) {
        ok = run(q, QString::fromLatin1(kFunction), error);
        // The schema's names are folded to lower case on this engine.
        for (const char* table : {"logs", "users"}) {
            ok = ok && run(q,
                           QStringLiteral("CREATE OR REPLACE TRIGGER ringdesk_announce AFTER INSERT OR UPDATE OR "
                                          "DELETE ON \"%1\" FOR EACH ROW EXECUTE FUNCTION ringdesk_announce()")
                               .arg(QLatin1String(table)),
                           error);
        }
    }
    q.finish();
    if (!ok) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    return true;
}

qint64 backendPid(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
        return q.value(0).toLongLong();
    return 0;
}

}  // namespace livedesks::store
