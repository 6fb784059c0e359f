// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSqlDatabase;
class SqlDialect;

// Upgrade scripts placed beside the program: statements separated by lines reading "GO", logged to
// "Update.log", the script deleted after its run.
namespace updatescript {

// Name of the script for the engine: "UpdateA.SQL" (embedded) or "Update.SQL" (server).
QString scriptName(const SqlDialect& dialect);

enum class Outcome {
    NoScript,    // nothing to do
    AllRan,      // every statement succeeded
    SomeFailed,  // at least one statement failed; the others ran
    FileError,   // the log or the script could not be used; nothing ran
};

// Runs scriptPath statement by statement on db and appends to logPath. Text after the last "GO" is not
// run. With savepoints (server, inside a transaction) a failing statement is undone alone so that the
// statements after it still run. The script is deleted once read, whatever the outcome.
Outcome RunUpdateScript(QSqlDatabase& db, const QString& scriptPath, const QString& logPath,
                        bool useSavepoints = false);

// The whole upgrade step after connecting: appDir + scriptName(), in one transaction on the server
// (committed even when statements failed, rolled back when the files could not be used).
Outcome runUpgrade(QSqlDatabase& db, const SqlDialect& dialect, const QString& appDir);

}  // namespace updatescript
