// The engine of one program of a suite that runs on both engines (compiled for each program).
#include "testdatabase.h"

const SqlEngine kTestEngine = RINGDESK_TEST_ENGINE_POSTGRES ? SqlEngine::Postgres : SqlEngine::Sqlite;
