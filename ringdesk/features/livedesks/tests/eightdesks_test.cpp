// SPDX-License-Identifier: GPL-3.0-or-later
// Eight desks in processes of their own on one PostgreSQL database: what one writes reaches the
// seven others, and a desk killed while it works on a call frees that call.
#include "deskdatatest.h"
#include "testing/waitfor.h"

#include <QProcess>

#include <array>
#include <csignal>

namespace {

constexpr int kDesks = 8;

// Each desk is a separate livedeskpeer process. Commands go to it one line at a time on its
// standard input, and every line it prints is kept, trimmed, in that desk's entry of m_lines.
// Tests wait on those lines rather than on the database.
class EightDesksTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        for (int k = 0; k < kDesks; ++k) {
            QProcess& desk = m_desks[k];
            // Only the report lines arrive on standard output; the peer's error text goes straight
            // through to the test's own standard error.
            desk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QObject::connect(&desk, &QProcess::readyReadStandardOutput, [this, k] {
                // One readyRead can carry several lines or only part of one, so the loop takes
                // every complete line now available and leaves any partial one for the next
                // signal.
                while (m_desks[k].canReadLine())
                    m_lines[k] << QString::fromUtf8(m_desks[k].readLine()).trimmed();
            });
            // Claims of vanished desks are looked for every second here (ten in a desk).
            desk.start(QStringLiteral(LIVEDESK_PEER),
                       {QStringLiteral("坐席%1").arg(k), QStringLiteral("1000")});
        }
        // All eight are started before any is waited on, so they come up side by side. "ready" is
        // printed only after the peer's change feed has started.
        for (int k = 0; k < kDesks; ++k)
            ASSERT_TRUE(waitFor([&] { return m_lines[k].contains(QStringLiteral("ready")); }, 20000))
                << "desk " << k;
    }
    void TearDown() override
    {
        for (QProcess& desk : m_desks) {
            // Closing the write channel makes the peer's read return zero, which quits its event
            // loop. Killing is only the fallback when a desk has not ended within five seconds.
            desk.closeWriteChannel();  // a desk ends at the end of its input
            if (!desk.waitForFinished(5000)) {
                desk.kill();
                desk.waitForFinished(5000);
            }
        }
        DeskDataTest::TearDown();
    }
    void tell(int k, const QString& command)
    {
        // The trailing newline is what makes the peer act on the command, because it splits its
        // input at '\n'.
        m_desks[k].write((command + u'\n').toUtf8());
        m_desks[k].waitForBytesWritten(1000);
    }
    // Every desk but `except` (and any killed one) has reported the line.
    bool othersReport(int except, const QString& line, int ms = 10000)
    {
        // `except` of -1 excludes no desk. Desks no longer running are skipped, so a killed desk
        // cannot hold the wait open. QStringList::contains matches whole lines exactly.
        return waitFor(
            [&] {
                for (int k = 0; k < kDesks; ++k)
                    if (k != except && m_desks[k].state() == QProcess::Running && !m_lines[k].contains(line))
                        return false;
                return true;
            },
            ms);
    }
    // Clearing the reports keeps a later wait from being satisfied by a line an earlier step
    // produced.
    void forget()
    {
        for (QStringList& lines : m_lines)
            lines.clear();
    }
    int newCall(const QString& number)
    {
        m_dm->LogCall(number, QDateTime::currentDateTime());
        // The newest ID in Logs is taken as the call just logged.
        return exec("SELECT max(" + q("ID") + ") FROM " + q("Logs")).toInt();
    }

    std::array<QProcess, kDesks> m_desks;
    std::array<QStringList, kDesks> m_lines;
};

TEST_F(EightDesksTest, AHandledMarkAMemoAContactEditAndADeleteReachTheSevenOthers)
{
    const int call = newCall(QStringLiteral("13800000000"));
    const int contact =
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ") VALUES (?) RETURNING " + q("ID"),
             {QStringLiteral("张三")})
            .toInt();
    // Every desk, including the writer, must first hear of the new call, which shows all feeds are
    // live before the writes begin.
    ASSERT_TRUE(othersReport(-1, QStringLiteral("calls %1").arg(call)));
    const struct {
        const char* what;
        QString command, heard;
    } cases[] = {
        {"handled mark", QStringLiteral("handled %1").arg(call), QStringLiteral("calls %1").arg(call)},
        {"memo", QStringLiteral("memo %1 客户要求回电").arg(call), QStringLiteral("calls %1").arg(call)},
        {"contact edit", QStringLiteral("contact %1 张三丰").arg(contact),
         QStringLiteral("contacts %1").arg(contact)},
        {"delete", QStringLiteral("delete %1").arg(call), QStringLiteral("calls %1").arg(call)},
    };
    // The writer moves three desks on each case, so the four cases are written by desks 0, 3, 6
    // and 1.
    int writer = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forget();
        tell(writer, c.command);
        EXPECT_TRUE(othersReport(writer, c.heard)) << "writer " << writer;
        // The peer prints "done " plus the command's first word, e.g. "done handled", once it has
        // run the command.
        ASSERT_TRUE(waitFor(
            [&] { return m_lines[writer].contains(QStringLiteral("done ") + c.command.section(u' ', 0, 0)); },
            5000));
        waitForPostedEvents();
        // The writer's own change is checked only after its done line and after the posted events
        // have run, so a late self-notice would have had time to show.
        EXPECT_FALSE(m_lines[writer].contains(c.heard)) << "a desk is not told of its own write";
        writer = (writer + 3) % kDesks;
    }
    // The last case deletes the only call, which leaves Logs empty.
    EXPECT_EQ(exec("SELECT count(*) FROM " + q("Logs")).toInt(), 0);
    EXPECT_EQ(exec("SELECT " + q("User") + " FROM " + q("Users")).toString(), QStringLiteral("张三丰"));
}

TEST_F(EightDesksTest, ACallInWorkShowsTheOperatorEverywhereUntilReleasedOrItsDeskIsKilled)
{
    const int call = newCall(QStringLiteral("13900000000"));
    tell(5, QStringLiteral("claim %1").arg(call));
    ASSERT_TRUE(othersReport(5, QStringLiteral("others %1=坐席5").arg(call)));
    tell(5, QStringLiteral("release"));
    // A bare "others" is the trimmed report of a claim list with no entries, so this waits until
    // every other desk sees the call free.
    ASSERT_TRUE(othersReport(5, QStringLiteral("others")));

    forget();
    tell(3, QStringLiteral("claim %1").arg(call));
    ASSERT_TRUE(othersReport(3, QStringLiteral("others %1=坐席3").arg(call)));
    // This clears the claim lines, so the bare "others" awaited below can only come after the
    // kill.
    forget();
    // Killed mid-work: no release is ever sent; its connection's end frees the call.
    ::kill(pid_t(m_desks[3].processId()), SIGKILL);
    ASSERT_TRUE(m_desks[3].waitForFinished(5000));
    // The longer wait leaves room for the one-second check for claims of vanished desks.
    EXPECT_TRUE(othersReport(3, QStringLiteral("others"), 20000));
}

}  // namespace
