// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/livedesks/changefeedstore.h"

#include <QSqlError>
#include <QSqlQuery>

#include <iterator>

namespace livedesks::store {

namespace {

constexpr int kInstallLock = 0x52444e31;  // the advisory lock taken while the announcer is installed

// Triggers catch every writer (desks, imports, the settings editor, psql). The payload names the
// writer's server process so that a desk can skip what it wrote itself. They fire once per statement
// and announce every row it wrote from its transition table: a row trigger would start the function
// for each of an import's hundred thousand rows. Row triggers an older desk installed still work.
const char* const kFunction = R"(CREATE OR REPLACE FUNCTION ringdesk_announce() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    row_id integer;
    writer text := ' ' || pg_backend_pid();
BEGIN
    IF TG_LEVEL = 'ROW' THEN
        IF TG_OP = 'DELETE' THEN row_id := OLD.id; ELSE row_id := NEW.id; END IF;
        PERFORM pg_notify('ringdesk_changes', TG_TABLE_NAME || ' ' || row_id || ' ' || lower(left(TG_OP, 1)) || writer);
    ELSIF TG_OP = 'DELETE' THEN
        PERFORM pg_notify('ringdesk_changes', TG_TABLE_NAME || ' ' || r.id || ' d' || writer) FROM old_rows r;
    ELSE
        PERFORM pg_notify('ringdesk_changes', TG_TABLE_NAME || ' ' || r.id || ' ' || lower(left(TG_OP, 1)) || writer)
            FROM new_rows r;
    END IF;
    RETURN NULL;
END $$)";

// A statement trigger with a transition table serves one event: one trigger per event and table. The
// insert one keeps the name older desks look for, so that they find the announcer installed.
struct Announcer {
    const char* name;
    const char* event;
    const char* rows;
};
constexpr Announcer kAnnouncers[] = {
    {"ringdesk_announce", "INSERT", "NEW TABLE AS new_rows"},
    {"ringdesk_announce_update", "UPDATE", "NEW TABLE AS new_rows"},
    {"ringdesk_announce_delete", "DELETE", "OLD TABLE AS old_rows"},
};
constexpr int kAnnouncedTables = 2;

// How many of the announcing statement triggers exist (all of them: 6).
const char* const kInstalledQuery =
    "SELECT count(*) FROM pg_trigger WHERE tgname IN ('ringdesk_announce', 'ringdesk_announce_update', "
    "'ringdesk_announce_delete') AND NOT tgisinternal AND (tgtype & 1) = 0";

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
    const int all = int(std::size(kAnnouncers)) * kAnnouncedTables;
    QSqlQuery q(db);
    if (!run(q, QString::fromLatin1(kInstalledQuery), error))
        return false;
    if (q.next() && q.value(0).toInt() >= all)
        return true;
    // Desks starting together would replace the function under each other ("tuple concurrently
    // updated"): one installs at a time, the others find its work done.
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    bool ok = run(q, QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kInstallLock), error) &&
              run(q, QString::fromLatin1(kInstalledQuery), error);
    const bool present = ok && q.next() && q.value(0).toInt() >= all;
    if (ok && !present) {
        ok = run(q, QString::fromLatin1(kFunction), error);
        // The schema's names are folded to lower case on this engine. A row trigger of an older desk
        // under the same name goes first.
        for (const char* table : {"logs", "users"}) {
            for (const Announcer& a : kAnnouncers) {
                const QString on = QStringLiteral(" ON \"%1\"").arg(QLatin1String(table));
                ok = ok &&
                     run(q, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(a.name)) + on, error) &&
                     run(q,
                         QStringLiteral("CREATE TRIGGER %1 AFTER %2").arg(QLatin1String(a.name), QLatin1String(a.event)) +
                             on +
                             QStringLiteral(" REFERENCING %1 FOR EACH STATEMENT EXECUTE FUNCTION ringdesk_announce()")
                                 .arg(QLatin1String(a.rows)),
                         error);
            }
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
