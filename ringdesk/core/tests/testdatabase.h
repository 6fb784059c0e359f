// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>

#include "ringdesk/core/connectionsettings.h"
#include "ringdesk/core/sqldialect.h"

// The engine this test program tests (one program per engine, same sources).
#if RINGDESK_TEST_ENGINE_AT_LINK
// Sources compiled once for both programs: the program's engine file (testengine.cpp) defines it.
extern const SqlEngine kTestEngine;
#else
#ifndef RINGDESK_TEST_ENGINE_POSTGRES
#define RINGDESK_TEST_ENGINE_POSTGRES 0
#endif
inline constexpr SqlEngine kTestEngine =
    RINGDESK_TEST_ENGINE_POSTGRES ? SqlEngine::Postgres : SqlEngine::Sqlite;
#endif

std::string engineName(SqlEngine engine);

// A fresh, empty database for one test: a SQLite file in the test's folder, or a new database on the
// private PostgreSQL server named by RINGSUITE_PG_HOST / RINGSUITE_PG_PORT / RINGSUITE_PG_USER
// (dropped again at the end). Without those variables, or when the server cannot be reached, the
// test fails: a server test that silently skips proves nothing.
class TestDatabase {
public:
    explicit TestDatabase(SqlEngine engine);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const SqlDialect& dialect() const { return dialectFor(m_engine); }
    const ConnectionSettings& settings() const { return m_settings; }

    // The test's main connection (opened by the constructor).
    QString connectionName() const { return m_connection; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_connection, false); }

    // Closes the main connection (the database stays).
    void closeMain();

    // Another connection to the same database (for threads: call from the thread that uses it).
    QSqlDatabase openConnection(const QString& name) const;

    // Writes the settings-file keys that make the data module connect here.
    void writeIniSettings() const;

private:
    SqlEngine m_engine;
    QString m_connection;
    ConnectionSettings m_settings;
    QString m_error;
};
