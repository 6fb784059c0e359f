// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the screen-pop benchmarks share: the database they fill, the pty they ring on, the figures.
#include "ringdesk/core/sqldialect.h"
#include "simencoder.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <vector>

class TdmTele;

namespace benchdata {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const QString& what);
void exec(QSqlDatabase& db, const QString& sql);

// Contact i's telephone k (1 … 6), digits only as a box reports them; a number nobody has.
QString contactTele(int i, int k);
QString unknownNumber(int i);

// Fills the data module's database: contacts with six telephone columns, calls of a year.
void fill(TdmTele& dm, int contacts, int calls);

// A pseudo-terminal whose slave end stands for the box's serial line.
struct Pty {
    int master = -1;
    QString slavePath;
};
Pty openPty();
void drain(int fd);
void writeAll(int fd, const boxsim::Bytes& bytes);

struct Row {
    QString engine, what;
    int runs;
    double medianMs, p99Ms;
};
Row summary(const QString& engine, const QString& what, std::vector<double> ms);

// The settings file in appDir names the database to use: the SQLite default, or a scratch database
// on the PostgreSQL server of RINGSUITE_PG_HOST / _PORT / _USER, dropped with this object.
class ScratchDatabase {
public:
    ScratchDatabase(SqlEngine engine, const QString& appDir);
    ~ScratchDatabase();

private:
    QString m_scratch;
};

// Before the application object: offscreen windows, private folders (RINGSUITE_SYSDIR, _RUNDIR,
// _APPDIR below root), the language, and the offscreen platform's remarks kept out of the figures.
void prepareProcess(const QString& root);
// After it: questions of the windows or the data module are answered at once.
void answerQuestionsAtOnce();

// The sizes a full-size benchmark takes: --contacts N --calls N --rounds N --engines sqlite,postgres.
struct BenchOptions {
    int contacts = 100000;
    int calls = 1000000;
    int rounds = 100;
    QStringList engines{QStringLiteral("sqlite"), QStringLiteral("postgres")};
};
// Reads the options over the defaults given; false, with the usage printed, when one is out of range.
bool readBenchOptions(const QStringList& args, BenchOptions& options, const char* program);
// Runs one engine after the other and gathers their rows; PostgreSQL only where a server is named.
std::vector<Row> runEngines(const QStringList& engines, const std::function<std::vector<Row>(SqlEngine)>& run);

}  // namespace benchdata
