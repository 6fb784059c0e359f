// SPDX-License-Identifier: GPL-3.0-or-later
// The engine of one program of a suite that runs on both engines (compiled for each program).
// It declares the enumeration instead of including its header: a file that includes nothing compiles
// in a few milliseconds, once per program. testdatabase.cpp checks the values it relies on.
enum class SqlEngine;
extern const SqlEngine kTestEngine;
const SqlEngine kTestEngine = static_cast<SqlEngine>(RINGDESK_TEST_ENGINE_POSTGRES);  // Sqlite 0, Postgres 1
