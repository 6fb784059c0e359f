// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/updatescript.h"

#include "platform/codepage.h"
#include "ringdesk/core/sqldialect.h"

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace updatescript {

namespace {

// Each entry is written as UTF-8 and ends in CR LF on every platform, one line per call.
void writeLine(QFile& log, const QString& text)
{
    log.write(text.toUtf8());
    log.write("\r\n");
}

// Without savepoints the statement runs bare. With them it runs between a savepoint and its
// release, and on failure the work is rolled back to that savepoint, so inside the caller's
// transaction only this statement is undone and the later ones can still run. If the savepoint
// itself cannot be set, the statement is not run and counts as failed. The results of RELEASE and
// ROLLBACK TO are not checked.
bool runOne(QSqlDatabase& db, const QString& statement, bool useSavepoints)
{
    QSqlQuery q(db);
    if (!useSavepoints)
        return q.exec(statement);
    if (!q.exec(QStringLiteral("SAVEPOINT ringdesk_update")))
        return false;
    if (q.exec(statement)) {
        QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT ringdesk_update"));
        return true;
    }
    QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT ringdesk_update"));
    return false;
}

}  // namespace

QString scriptName(const SqlDialect& dialect)
{
    return dialect.engine() == SqlEngine::Sqlite ? QStringLiteral("UpdateA.SQL")
                                                 : QStringLiteral("Update.SQL");
}

Outcome RunUpdateScript(QSqlDatabase& db, const QString& scriptPath, const QString& logPath,
                        bool useSavepoints)
{
    // A missing script is checked before the log is opened, so nothing is appended to the log when
    // there is nothing to do.
    if (!QFile::exists(scriptPath))
        return Outcome::NoScript;
    QFile log(logPath);
    if (!log.open(QIODevice::WriteOnly | QIODevice::Append))
        return Outcome::FileError;
    // The date line is appended before the script is opened. If the script then cannot be read,
    // FileError comes back with that line already in the log and the script still in place.
    writeLine(log, QStringLiteral("修改日期:") +
                       QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return Outcome::FileError;
    // Scripts made on the peers' side are in their code page: UTF-8 when valid, else GB18030.
    const QString content = QString::fromStdString(platform::fileTextToUtf8(script.readAll().toStdString()));
    script.close();

    bool failed = false;
    QString statement;  // begins with a line break, as collected
    // The text is split on LF, and a trailing CR is cut from each line, so scripts with either
    // line ending give the same lines.
    const QStringList lines = content.split(u'\n');
    for (QString line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The GO test ignores case and surrounding spaces, so " go " ends a statement. Every other
        // line is appended after CR LF with a trailing space: lines a and b collect as "\r\na
        // \r\nb ".
        if (line.trimmed().toUpper() != QLatin1String("GO")) {
            statement += QStringLiteral("\r\n") + line + u' ';
            continue;
        }
        if (runOne(db, statement, useSavepoints)) {
            writeLine(log, statement.trimmed());
            writeLine(log, QStringLiteral("GO"));
        } else {
            writeLine(log, QStringLiteral("以下语句运行出错"));
            writeLine(log, statement.trimmed());
            failed = true;
        }
        // The statement restarts after each GO whether it ran or failed. Text after the last GO is
        // never run and is dropped with the script.
        statement.clear();
    }
    log.close();
    QFile::remove(scriptPath);
    return failed ? Outcome::SomeFailed : Outcome::AllRan;
}

// appDir is joined with no separator, so it must end in one. On a dialect that runs scripts in a
// transaction, the statements run with savepoints inside one transaction. FileError rolls the
// transaction back; any other outcome is committed, or rolled back if the commit fails. The
// outcome returned is always the script's own.
Outcome runUpgrade(QSqlDatabase& db, const SqlDialect& dialect, const QString& appDir)
{
    const QString script = appDir + scriptName(dialect);
    if (!QFile::exists(script))
        return Outcome::NoScript;
    const QString log = appDir + QStringLiteral("Update.log");
    if (!dialect.scriptsInTransaction())
        return RunUpdateScript(db, script, log, false);
    if (!db.transaction())
        return Outcome::FileError;
    const Outcome outcome = RunUpdateScript(db, script, log, true);
    if (outcome == Outcome::FileError)
        db.rollback();
    else if (!db.commit())
        db.rollback();
    return outcome;
}

}  // namespace updatescript
