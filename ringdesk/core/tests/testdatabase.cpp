// SPDX-License-Identifier: GPL-3.0-or-later
#include "testdatabase.h"

#include "testing/testenvironment.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

// testengine.cpp turns its engine number into the enumeration without seeing its definition.
static_assert(static_cast<int>(SqlEngine::Sqlite) == 0 && static_cast<int>(SqlEngine::Postgres) == 1);

namespace {

// Shared across all instances: each fetchAndAddRelaxed returns the previous value, so every
// connection name and database id gets a number no other call has received.
QAtomicInt g_counter;

// Connects to the server's "postgres" database under a fresh name so the test database can be
// created or dropped from outside it. On failure it fills *error but still returns the connection,
// which the caller must pass to dropAdmin.
QSqlDatabase adminConnection(const ConnectionSettings& s, QString* error)
{
    const QString name = QStringLiteral("pg-admin-%1").arg(g_counter.fetchAndAddRelaxed(1));
    QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    admin.setHostName(s.host);
    admin.setPort(s.port);
    admin.setUserName(s.user);
    admin.setDatabaseName(QStringLiteral("postgres"));
    if (!admin.open())
        *error = QStringLiteral("cannot reach the test server: ") + admin.lastError().text();
    return admin;
}

// The handle is reset to an empty QSqlDatabase before removeDatabase, because Qt expects no live
// copies of a connection when it is removed.
void dropAdmin(QSqlDatabase& admin)
{
    const QString name = admin.connectionName();
    admin.close();
    admin = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

}  // namespace

std::string engineName(SqlEngine engine)
{
    return engine == SqlEngine::Postgres ? "Postgres" : "Sqlite";
}

// m_error stays empty only when setup succeeded. The counter is read twice: once for the
// connection name and once for id, so with pid 4242 and id 7 the Postgres database is named
// ringdesk_t4242_7.
TestDatabase::TestDatabase(SqlEngine engine)
    : m_engine(engine), m_connection(QStringLiteral("test-main-%1").arg(g_counter.fetchAndAddRelaxed(1)))
{
    const int id = g_counter.fetchAndAddRelaxed(1);
    if (engine == SqlEngine::Sqlite) {
        m_settings.useAccess = true;
        m_settings.file = QString::fromStdString(testenv::root()) + QStringLiteral("/db-%1.db").arg(id);
    } else {
        const QByteArray host = qgetenv("RINGSUITE_PG_HOST");
        const QByteArray port = qgetenv("RINGSUITE_PG_PORT");
        if (host.isEmpty() || port.isEmpty()) {
            m_error =
                QStringLiteral("RINGSUITE_PG_HOST / RINGSUITE_PG_PORT are not set: run the tests through "
                               "scripts/test, which starts the test server");
            return;
        }
        m_settings.useAccess = false;
        m_settings.host = QString::fromLocal8Bit(host);
        m_settings.port = port.toInt();
        m_settings.user = qEnvironmentVariable("RINGSUITE_PG_USER", QStringLiteral("postgres"));
        m_settings.password = QStringLiteral("not-needed");
        m_settings.database =
            QStringLiteral("ringdesk_t%1_%2").arg(QCoreApplication::applicationPid()).arg(id);
        QSqlDatabase admin = adminConnection(m_settings, &m_error);
        if (m_error.isEmpty()) {
            QSqlQuery q(admin);
            // The name is appended unquoted; it holds only letters, digits and underscores.
            if (!q.exec(QStringLiteral("CREATE DATABASE ") + m_settings.database))
                m_error = q.lastError().text();
        }
        // The admin connection is removed whether or not CREATE DATABASE succeeded.
        dropAdmin(admin);
        if (!m_error.isEmpty())
            return;
    }
    QSqlDatabase db = openConnection(m_connection);
    if (!db.isOpen())
        m_error = db.lastError().text();
}

TestDatabase::~TestDatabase()
{
    {
        // The inner scope ends this handle before removeDatabase runs.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    // The database is dropped only if the constructor created it. WITH (FORCE) ends sessions still
    // attached, and any failure here is ignored.
    if (m_engine == SqlEngine::Postgres && m_error.isEmpty()) {
        QString error;
        QSqlDatabase admin = adminConnection(m_settings, &error);
        if (error.isEmpty())
            QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_settings.database +
                                  QStringLiteral(" WITH (FORCE)"));
        dropAdmin(admin);
    }
}

void TestDatabase::closeMain()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// The caller checks isOpen; session preparation runs only on a connection that opened.
QSqlDatabase TestDatabase::openConnection(const QString& name) const
{
    QSqlDatabase db = QSqlDatabase::addDatabase(dialect().driverName(), name);
    m_settings.applyTo(db);
    if (db.open())
        dialect().prepareSession(db);
    return db;
}
