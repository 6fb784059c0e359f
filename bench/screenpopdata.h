#pragma once

// What the screen-pop benchmarks share: the database they fill, the pty they ring on, the figures.
#include "ringdesk/core/sqldialect.h"
#include "simencoder.h"

#include <QSqlDatabase>
#include <QString>

#include <chrono>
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

}  // namespace benchdata
