// SPDX-License-Identifier: GPL-3.0-or-later
// Call programs: started without a shell, their arguments and environment, the limit and the timeout.
#include "ringwatch/outputs/callmessage.h"
#include "ringwatch/outputs/programoutput.h"
#include "testing/waitfor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class ProgramOutputTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // A script (in a folder whose name has a blank) that writes its arguments and the call's
    // environment to <out>/<pid>, one "[value]" a line; it sleeps as long as its first argument says.
    QString recorder()
    {
        // A blank in the folder name shows that the program path is not split on spaces.
        const QString folder = dir.filePath(QStringLiteral("with blank"));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/record.sh");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Each run writes to "<pid>.tmp" and then renames it to ".done", so records() never reads
        // a half-written file; $$ gives each run its own file. The first argument is the sleep
        // time and is shifted away before the rest are printed.
        f.write(QStringLiteral("#!/bin/sh\nout=\"%1/$$\"\nsleep \"$1\"\nshift\n"
                               "printf '[%s]\\n' \"$@\" > \"$out.tmp\"\n"
                               "printf '[%s]\\n' \"$RINGSUITE_NUMBER\" \"$RINGSUITE_TIME\" \"$RINGSUITE_NAME\" "
                               "\"$RINGSUITE_LINE\" >> \"$out.tmp\"\nmv \"$out.tmp\" \"$out.done\"\n")
                    .arg(dir.path())
                    .toUtf8());
        f.close();
        // Only the owner may run it, which is all the test needs.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QStringList records() const
    {
        QStringList out;
        // Only finished ".done" files count; ".tmp" files of running scripts are skipped.
        for (const QString& name : QDir(dir.path()).entryList({QStringLiteral("*.done")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::ReadOnly);
            out << QString::fromUtf8(f.readAll());
        }
        return out;
    }
    static OutputCall call(const QString& number, const QString& name)
    {
        AnnouncedCall c{number, QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6), QTimeZone(8 * 3600)),
                        name, false};
        // The call's JSON comes from callmessage::json, as the service itself builds it.
        return OutputCall{c, QStringLiteral("1"), callmessage::json(c, QStringLiteral("1"))};
    }

    QTemporaryDir dir;
    QStringList logLines;
    OutputLog log = [this](const QString& line) { logLines << line; };
};

}  // namespace

TEST_F(ProgramOutputTest, ArgumentsAndEnvironmentKeepBlanksQuotesAndChinese)
{
    // Quotes group a word; three quotes inside quotes stand for one literal quote.
    const QString command = QStringLiteral("\"%1\" 0 \"two words\" \"say \"\"\"hi\"\"\"\"").arg(recorder());
    ProgramOutput out({command}, {}, log);
    // The name holds "$HOME", which must come back literally, showing that no shell expands the
    // arguments.
    out.deliver(call(QStringLiteral("13912345678"), QStringLiteral("张三 \"老板\" $HOME")));
    ASSERT_TRUE(waitFor([&] { return records().size() == 1; }, 5000)) << logLines.join(u'\n').toStdString();
    // The two configured words come first, then the call's number, time, name and line as
    // arguments, then the same four values from the RINGSUITE_ environment variables.
    EXPECT_EQ(records().first(),
              QStringLiteral("[two words]\n[say \"hi\"]\n"
                             "[13912345678]\n[2024-03-05T08:07:06+08:00]\n[张三 \"老板\" $HOME]\n[1]\n"
                             "[13912345678]\n[2024-03-05T08:07:06+08:00]\n[张三 \"老板\" $HOME]\n[1]\n"));
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(ProgramOutputTest, NoMoreThanTheLimitRunAtOnceAndTheRestWaitTheirTurn)
{
    // Given the results below, the three values act as the running limit, the timeout in ms and
    // the size of the waiting queue.
    ProgramOutput out({QStringLiteral("\"%1\" 0.3").arg(recorder())}, {2, 10000, 100}, log);
    for (int i = 0; i < 6; ++i)
        out.deliver(call(QString::number(i), QString()));
    // running() is sampled at each poll: six 0.3 s runs, two at a time, take about 0.9 s, so most
    // must reach 2 but never more.
    int most = 0;
    ASSERT_TRUE(waitFor([&] {
        most = std::max(most, out.running());
        return records().size() == 6 && out.running() == 0;
    }, 10000));
    EXPECT_EQ(most, 2);
}

TEST_F(ProgramOutputTest, AFullQueueDropsFurtherRunsWithALogLine)
{
    // Limit 1 and a queue of 2: of five calls one runs, two wait and two are dropped, giving three
    // records and two log lines.
    ProgramOutput out({QStringLiteral("\"%1\" 0.3").arg(recorder())}, {1, 10000, 2}, log);
    for (int i = 0; i < 5; ++i)
        out.deliver(call(QString::number(i), QString()));
    // Checked right after deliver, so deliver must start the first run and queue the next ones at
    // once.
    EXPECT_EQ(out.running(), 1);
    EXPECT_EQ(out.waiting(), 2);
    ASSERT_TRUE(waitFor([&] { return records().size() == 3 && out.running() == 0; }, 10000));
    EXPECT_EQ(logLines.size(), 2);
}

TEST_F(ProgramOutputTest, AHangingProgramIsKilledAfterTheTimeoutAndItsFailureLoggedOnce)
{
    // The call's four arguments go to the shell as $0…$3.
    const QString sleeper = QStringLiteral("/bin/sh -c \"exec sleep 30\"");
    // Two calls and two commands, one that hangs and one that cannot start, yet the log must hold
    // exactly one line for each command.
    ProgramOutput out({sleeper, QStringLiteral("/no/such/program")}, {4, 300, 100}, log);
    QElapsedTimer clock;
    clock.start();
    out.deliver(call(QStringLiteral("1"), QString()));
    out.deliver(call(QStringLiteral("2"), QString()));
    ASSERT_TRUE(waitFor([&] { return out.running() == 0; }, 5000));
    // A 300 ms timeout must end the 30 s sleep long before 3 s pass.
    EXPECT_LT(clock.elapsed(), 3000);
    ASSERT_EQ(logLines.size(), 2) << logLines.join(u'\n').toStdString();
    EXPECT_EQ(logLines.filter(sleeper + QStringLiteral(": killed")).size(), 1) << logLines.join(u'\n').toStdString();
    EXPECT_EQ(logLines.filter(QStringLiteral("/no/such/program: could not be started")).size(), 1);
}
