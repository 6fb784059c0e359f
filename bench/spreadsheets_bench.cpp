// SPDX-License-Identifier: GPL-3.0-or-later
// Times export and import of the contact table to and from a workbook (.xlsx) and a fixed-width
// text file at full size (100,000 contacts by default), through the same code as the windows.
//
//   bench_spreadsheets [--contacts N] [--engines sqlite,postgres] [--exports-only]
//                      [--without-telephone-indexes]
// Each export row also shows the time to read the records alone (the rest of the export is the
// conversion and the writing of the file).
// Imports are split into reading the file, converting its cells and writing to the database (the
// import less a run into a target that keeps nothing); the contact table carries the desk's own
// triggers (the number table's, and the change feed's on PostgreSQL) as a desk leaves them.
// --without-telephone-indexes drops the telephone look-up's indexes (the trigram ones on PostgreSQL)
// first, so that what they cost an import can be told apart from the rest.
// PostgreSQL is measured when RINGSUITE_PG_HOST / RINGSUITE_PG_PORT (and RINGSUITE_PG_USER) name a
// server on which a scratch database may be created (scripts/test.d/postgres.sh starts one).
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/schema.h"
#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/spreadsheet/exportresult.h"
#include "ringdesk/features/spreadsheet/importfile.h"
#include "ringdesk/features/spreadsheet/sqltable.h"
#include "ringdesk/features/spreadsheet/tableimporttarget.h"
#include "ringdesk/features/spreadsheet/textfilelines.h"
#include "ringdesk/features/spreadsheet/xlsxreader.h"
#include "ringdesk/features/livedesks/changefeedstore.h"
#include "ringdesk/features/statistics/hourlycallcounts.h"
#include "ringdesk/features/numbers/usernumberstore.h"

#include <chrono>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Processor time of this process over all its threads (the database server's is not in it): on a
// loaded machine it says more than the time on the clock.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time of the server process behind a PostgreSQL connection, when it runs on this machine
// (-1 otherwise): the work an import gives the server, which the clock blurs on a loaded machine.
double serverCpuSeconds(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QPSQL"))
        return -1;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT pg_backend_pid()")) || !q.next())
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(q.value(0).toLongLong()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields 14 and 15 (user and system time in clock ticks) follow the name in parentheses.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

const char* const kFields[] = {"User", "Corp", "Addr", "Tele1", "Tele2", "Depa", "Rank", "Rema", "Mail", "Grp", "CDate"};

sheets::Grid contactGrid()
{
    const char* const titles[] = {"姓名", "公司名称", "联系地址", "常用电话", "移动电话", "所属部门", "职位", "备注",
                                  "电子邮件", "分组", "创建日期"};
    sheets::Grid grid;
    for (int i = 0; i < 11; ++i)
        grid.append({QLatin1String(kFields[i]), QString::fromUtf8(titles[i]), 12});
    return grid;
}

bool fill(QSqlDatabase& db, const SqlDialect& d, int contacts)
{
    QStringList columns, marks;
    for (const char* f : kFields) {
        columns << d.quote(QLatin1String(f));
        marks << (QLatin1String(f) == QLatin1String("CDate") ? d.dateParam(QStringLiteral("?")) : QStringLiteral("?"));
    }
    QSqlQuery q(db);
    q.prepare("INSERT INTO " + d.quote("Users") + " (" + columns.join(", ") + ") VALUES (" + marks.join(", ") + ")");
    db.transaction();
    const QDateTime base(QDate(2020, 1, 1), QTime(9, 0));
    for (int i = 0; i < contacts; ++i) {
        q.addBindValue(QString::fromUtf8("联系人%1").arg(i));
        q.addBindValue(QString::fromUtf8("某某科技有限公司 %1 分部").arg(i % 97));
        q.addBindValue(QString::fromUtf8("北京市海淀区中关村大街 %1 号").arg(i % 1000));
        q.addBindValue(QStringLiteral("010-6%1").arg(i, 7, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("13%1").arg(i, 9, 10, QLatin1Char('0')));
        q.addBindValue(QString::fromUtf8("销售部"));
        q.addBindValue(QString::fromUtf8("经理"));
        q.addBindValue(i % 3 ? QString() : QString::fromUtf8("备注 \"引号\" 'x'"));
        q.addBindValue(QStringLiteral("user%1@example.com").arg(i));
        q.addBindValue(QString::fromUtf8("客户"));
        q.addBindValue(SqlDialect::dateText(base.addSecs(i * 37)));
        if (!q.exec()) {
            std::fprintf(stderr, "insert: %s\n", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return db.commit();
}

// Keeps nothing: an import into it costs reading and converting alone.
class DiscardingTarget : public sheets::ImportTarget {
public:
    explicit DiscardingTarget(QVector<sheets::Field> fields) : m_fields(std::move(fields)) {}
    QVector<sheets::Field> fields() const override { return m_fields; }
    bool store(const QVector<QPair<QString, QVariant>>&, const QString&, const QString&, bool* updated) override
    {
        *updated = false;
        return true;
    }
    bool commit() override { return true; }
    QString error() const override { return {}; }

private:
    QVector<sheets::Field> m_fields;
};

bool exportsOnly = false;
bool withoutTelephoneIndexes = false;

void dropTelephoneIndexes(QSqlDatabase& db, const SqlDialect& d)
{
    // On SQLite the look-up's index is a trigram table kept by triggers.
    QStringList drops;
    if (d.engine() == SqlEngine::Postgres) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema() "
                                  "AND tablename = 'users' AND indexname LIKE '%trgm'")))
            while (q.next())
                drops << "DROP INDEX " + d.quote(q.value(0).toString());
    } else {
        for (const char* trigger : {"UsersTele_ai", "UsersTele_ad", "UsersTele_au"})
            drops << "DROP TRIGGER " + d.quote(QLatin1String(trigger));
        drops << "DROP TABLE " + d.quote("UsersTele");
    }
    int dropped = 0;
    for (const QString& drop : drops)
        dropped += QSqlQuery(db).exec(drop) ? 1 : 0;
    std::printf("%s: without the telephone look-up's index (%d of %d objects dropped)\n",
                d.engine() == SqlEngine::Postgres ? "postgres" : "sqlite", dropped, int(drops.size()));
}

// The records read once through the export's reader, nothing done with them.
double recordsReadSeconds(const QSqlDatabase& db, const SqlDialect& d)
{
    PagedQuery rows(db.connectionName(), d);
    rows.setSource(QStringLiteral("Users"));
    rows.open();
    sheets::QueryTableReader reader(rows);
    const auto t0 = Clock::now();
    QVector<QVariant> values;
    if (reader.rewind())
        while (reader.next(values)) {
        }
    return secondsSince(t0);
}

// Every row or line of the file, read and thrown away.
double fileReadSeconds(const QString& path)
{
    const auto t0 = Clock::now();
    if (QFileInfo(path).suffix() == QLatin1String("xlsx")) {
        sheets::XlsxReader reader;
        sheets::SheetRow row;
        if (reader.open(path))
            while (reader.next(row)) {
            }
    } else {
        sheets::TextFileLines lines;
        QString line, problem;
        if (lines.open(path, &problem))
            while (lines.next(line)) {
            }
    }
    return secondsSince(t0);
}

// The triggers a desk puts on the contact table (the hourly counts once its statistics were opened).
bool installDeskTriggers(QSqlDatabase& db, const SqlDialect& d, QString* error)
{
    numbers::UserNumberStore numbers(db.connectionName(), d, numbers::NumberReader());
    if (!numbers.ensureSchema(nullptr)) {
        *error = numbers.lastError();
        return false;
    }
    if (!HourlyCallCounts(db, d).ensure(error))
        return false;
    return d.engine() != SqlEngine::Postgres || livedesks::store::installAnnouncer(db, error);
}

void clearContacts(QSqlDatabase& db, const SqlDialect& d)
{
    QSqlQuery(db).exec("DELETE FROM " + d.quote("Users"));
    QSqlQuery(db).exec("DELETE FROM " + d.quote("UserNumbersDue"));
}

void measure(const QString& engine, QSqlDatabase db, int contacts)
{
    const SqlDialect& d = dialectFor(engine == QLatin1String("postgres") ? SqlEngine::Postgres : SqlEngine::Sqlite);
    QString error;
    if (!schema::ensure(db, d, &error) || !installDeskTriggers(db, d, &error) || !fill(db, d, contacts)) {
        std::fprintf(stderr, "%s: cannot prepare: %s\n", qPrintable(engine), qPrintable(error));
        return;
    }
    if (withoutTelephoneIndexes)
        dropTelephoneIndexes(db, d);
    QTemporaryDir dir;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as soon as it is measured
    for (const char* name : {"contacts.xlsx", "contacts.txt"}) {
        const QString path = dir.filePath(QLatin1String(name));
        const QString suffix = QFileInfo(path).suffix();
        const double recordsReadS = recordsReadSeconds(db, d);
        PagedQuery rows(db.connectionName(), d);
        rows.setSource(QStringLiteral("Users"));
        rows.open();
        sheets::QueryTableReader reader(rows);
        auto t0 = Clock::now();
        const sheets::ExportOutcome out = sheets::exportFile(reader, contactGrid(), path);
        const double exportS = secondsSince(t0);
        std::printf("%-9s %-6s %8d rows  export %6.2f s (read alone %5.2f s)  file %6.1f MB%s\n", qPrintable(engine),
                    qPrintable(suffix), int(out.rows), exportS, recordsReadS, QFileInfo(out.path).size() / 1048576.0,
                    out.ok ? "" : " FAILED");
        if (!out.ok)
            std::fprintf(stderr, "  %s\n", qPrintable(out.message));
        if (exportsOnly)
            continue;
        clearContacts(db, d);

        sheets::TableImportTarget target(db.connectionName(), d, QStringLiteral("Users"));
        target.open();
        const double readS = fileReadSeconds(path);
        DiscardingTarget discard(target.fields());
        t0 = Clock::now();
        sheets::importFile(path, discard, contactGrid(), QString());
        const double convertS = secondsSince(t0) - readS;
        t0 = Clock::now();
        const double cpu0 = cpuSeconds();
        const double server0 = serverCpuSeconds(db);
        const sheets::ImportOutcome in = sheets::importFile(path, target, contactGrid(), QString());
        const double importS = secondsSince(t0);
        const double serverS = server0 < 0 ? -1 : serverCpuSeconds(db) - server0;
        std::printf("%-9s %-6s %8lld rows  import %6.2f s  (read %.2f  convert %.2f  write %.2f; processor %.2f s%s)%s\n",
                    qPrintable(engine), qPrintable(suffix), in.added, importS, readS, convertS,
                    importS - readS - convertS, cpuSeconds() - cpu0,
                    serverS < 0 ? "" : qPrintable(QStringLiteral(", server %1 s").arg(serverS, 0, 'f', 2)),
                    in.ok ? "" : " FAILED");
        if (!in.ok)
            std::fprintf(stderr, "  %s\n", qPrintable(in.message));
        if (suffix == QLatin1String("xlsx")) {
            // Again with the name as key: every row updates a stored contact.
            sheets::TableImportTarget again(db.connectionName(), d, QStringLiteral("Users"));
            again.open();
            t0 = Clock::now();
            const double keyedCpu0 = cpuSeconds();
            const double keyedServer0 = serverCpuSeconds(db);
            const sheets::ImportOutcome keyed = sheets::importFile(path, again, contactGrid(), QStringLiteral("User"));
            const double keyedS = secondsSince(t0);
            const double keyedServerS = keyedServer0 < 0 ? -1 : serverCpuSeconds(db) - keyedServer0;
            std::printf("%-9s %-6s %8lld rows  keyed re-import %6.2f s  (processor %.2f s%s)%s\n", qPrintable(engine),
                        qPrintable(suffix), keyed.updated, keyedS, cpuSeconds() - keyedCpu0,
                        keyedServerS < 0 ? "" : qPrintable(QStringLiteral(", server %1 s").arg(keyedServerS, 0, 'f', 2)),
                        keyed.ok ? "" : " FAILED");
            if (!keyed.ok)
                std::fprintf(stderr, "  %s\n", qPrintable(keyed.message));
        }
        clearContacts(db, d);
        fill(db, d, contacts);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int contacts = 100000;
    QStringList engines{QStringLiteral("sqlite"), QStringLiteral("postgres")};
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--contacts"))
            contacts = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--engines"))
            engines = args[i + 1].split(u',');
    }
    exportsOnly = args.contains(QLatin1String("--exports-only"));
    withoutTelephoneIndexes = args.contains(QLatin1String("--without-telephone-indexes"));
    if (engines.contains(QLatin1String("sqlite"))) {
        QTemporaryDir dir;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-sqlite"));
        db.setDatabaseName(dir.filePath(QStringLiteral("Tele.db")));
        if (db.open())
            measure(QStringLiteral("sqlite"), db, contacts);
    }
    if (engines.contains(QLatin1String("postgres")) && qEnvironmentVariableIsSet("RINGSUITE_PG_HOST")) {
        const QString name = QStringLiteral("bench_sheets_%1").arg(QCoreApplication::applicationPid());
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-admin"));
        admin.setHostName(qEnvironmentVariable("RINGSUITE_PG_HOST"));
        admin.setPort(qEnvironmentVariableIntValue("RINGSUITE_PG_PORT"));
        admin.setUserName(qEnvironmentVariable("RINGSUITE_PG_USER", QStringLiteral("postgres")));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open() && QSqlQuery(admin).exec("CREATE DATABASE " + name)) {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench-pg"));
                db.setHostName(admin.hostName());
                db.setPort(admin.port());
                db.setUserName(admin.userName());
                db.setDatabaseName(name);
                if (db.open())
                    measure(QStringLiteral("postgres"), db, contacts);
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("bench-pg"));
            QSqlQuery(admin).exec("DROP DATABASE " + name);
        }
    }
    return 0;
}
