// SPDX-License-Identifier: GPL-3.0-or-later
// The ringwatch program as others start it.
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace {

// Runs the built program the way another program or a user would, and checks its exit codes and
// output. `ringwatch()` starts it with the given arguments and environment, waits up to 20
// seconds, and returns the exit code with both output streams decoded from the local 8-bit
// encoding. `--help` lists options and exits 0. An unknown option exits 64 and is named on
// standard error. `--state-dialog` with no display exits 3 and says so.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun ringwatch(const QStringList& arguments,
                     const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(RINGWATCH_PROGRAM), arguments);
    // A run that is still going after 20 seconds is recorded as a failure, but its exit code and
    // output are still read.
    EXPECT_TRUE(p.waitForFinished(20000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

TEST(RingwatchProgram, HelpListsTheOptions)
{
    const ProgramRun r = ringwatch({QStringLiteral("--help")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.contains(QStringLiteral("--state-dialog")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("--headless")));
}

TEST(RingwatchProgram, UnknownOptionIsAUsageError)
{
    const ProgramRun r = ringwatch({QStringLiteral("--frobnicate")});
    // 64 is the conventional usage-error exit status, `EX_USAGE` in `sysexits.h`.
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_TRUE(r.err.contains(QStringLiteral("--frobnicate")));
}

TEST(RingwatchProgram, StateDialogWithoutDisplaySaysSo)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing these three variables leaves Qt with no display platform to choose.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        env.remove(QString::fromLatin1(name));
    }
    const ProgramRun r = ringwatch({QStringLiteral("--state-dialog")}, env);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_TRUE(r.err.contains(QStringLiteral("display")));
}

}  // namespace
