// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/statestore.h"

#include "ringdesk/core/sqldialect.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

// Only a pointer to the dialect is kept, so the dialect must outlive the store. dialectFor's
// shared instances do.
StateStore::StateStore(QString connectionName, const SqlDialect& dialect, LanguageWords words,
                       ErrorSink errors)
    : m_connection(std::move(connectionName)), m_dialect(&dialect), m_words(std::move(words)),
      m_errors(std::move(errors))
{
}

// The message is the statement alone when there is no reason, else the statement and the reason
// separated by a carriage return. Without a sink, failures pass silently.
void StateStore::report(const QString& statement, const QString& reason) const
{
    if (m_errors)
        m_errors(reason.isEmpty() ? statement : statement + QStringLiteral("\r") + reason);
}

// If several rows share a section and ident, ORDER BY ID makes the one with the lowest ID win.
QString StateStore::readValue(const QString& section, const QString& ident, const QString& def)
{
    const SqlDialect& d = *m_dialect;
    const QString statement = QStringLiteral("SELECT ") + d.quote(QStringLiteral("Value")) +
                              QStringLiteral(" FROM ") + d.quote(QStringLiteral("State")) +
                              QStringLiteral(" WHERE ") + d.quote(QStringLiteral("Section")) +
                              QStringLiteral(" = :section AND ") + d.quote(QStringLiteral("Ident")) +
                              QStringLiteral(" = :ident ORDER BY ") + d.quote(QStringLiteral("ID"));
    // The connection is looked up by name and is not opened here. When it is closed, the default
    // is answered and no row is written.
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        report(statement, QStringLiteral("no database connection"));
        return def;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(statement);
    q.bindValue(QStringLiteral(":section"), section);
    q.bindValue(QStringLiteral(":ident"), ident);
    if (!q.exec()) {
        report(statement, q.lastError().text());
        return def;
    }
    // The first row's value is returned as text; a NULL value becomes an empty string.
    if (q.next())
        return q.value(0).toString();
    // The select is ended before the same connection writes. The missing row is then stored with
    // the default, so the next read finds it.
    q.finish();
    writeValue(section, ident, def);
    return def;
}

bool StateStore::readBool(const QString& section, const QString& ident, bool def)
{
    // The default is stored as the language's yes or no word. Only the yes word, in any case,
    // reads as true; any other text, empty included, is false.
    const QString text = readValue(section, ident, def ? m_words.yesWord : m_words.noWord);
    return text.compare(m_words.yesWord, Qt::CaseInsensitive) == 0;
}

int StateStore::readInt(const QString& section, const QString& ident, int def)
{
    bool ok = false;
    // Surrounding blanks are ignored, so " 9600 " reads as 9600. Text that is not a number answers
    // the default, but the stored row keeps its text.
    const int value = readValue(section, ident, QString::number(def)).trimmed().toInt(&ok);
    return ok ? value : def;
}

// The UPDATE runs first and the INSERT only when no row changed, so an existing row is rewritten
// in place. Both statements use the same four bound values.
bool StateStore::writeValue(const QString& section, const QString& ident, const QString& value)
{
    const SqlDialect& d = *m_dialect;
    const QString table = d.quote(QStringLiteral("State"));
    const QString where = d.quote(QStringLiteral("Section")) + QStringLiteral(" = :section AND ") +
                          d.quote(QStringLiteral("Ident")) + QStringLiteral(" = :ident");
    const QString update = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                           d.quote(QStringLiteral("Value")) + QStringLiteral(" = :value, ") +
                           d.quote(QStringLiteral("ModiDate")) + QStringLiteral(" = ") +
                           d.dateParam(QStringLiteral(":modi")) + QStringLiteral(" WHERE ") + where;
    const QString insert =
        QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + d.quote(QStringLiteral("Section")) +
        QStringLiteral(", ") + d.quote(QStringLiteral("Ident")) + QStringLiteral(", ") +
        d.quote(QStringLiteral("Value")) + QStringLiteral(", ") + d.quote(QStringLiteral("ModiDate")) +
        QStringLiteral(") VALUES (:section, :ident, :value, ") + d.dateParam(QStringLiteral(":modi")) + u')';
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen()) {
        report(update, QStringLiteral("no database connection"));
        return false;
    }
    // Both statements get one timestamp, taken once here.
    const QString now = SqlDialect::dateText(QDateTime::currentDateTime());
    for (const QString& statement : {update, insert}) {
        QSqlQuery q(db);
        q.prepare(statement);
        q.bindValue(QStringLiteral(":section"), section);
        q.bindValue(QStringLiteral(":ident"), ident);
        q.bindValue(QStringLiteral(":value"), value);
        q.bindValue(QStringLiteral(":modi"), now);
        if (!q.exec()) {
            report(statement, q.lastError().text());
            return false;
        }
        // After the INSERT the loop ends, and a statement that ran without error counts as success
        // even when it reports no changed rows.
        if (q.numRowsAffected() > 0)
            return true;
    }
    return true;
}

// The same yes and no words that readBool compares with are written here, so a written value reads
// back the same.
bool StateStore::writeBool(const QString& section, const QString& ident, bool value)
{
    return writeValue(section, ident, value ? m_words.yesWord : m_words.noWord);
}

bool StateStore::writeInt(const QString& section, const QString& ident, int value)
{
    return writeValue(section, ident, QString::number(value));
}
