// SPDX-License-Identifier: GPL-3.0-or-later
// Tickets reaching real sinks: a file as the parallel device, a pty as the serial printer, a private
// cupsd with a raw queue to a listener of the test; and the operator's messages on the way.
#include "privatecupsd.h"
#include "common/tranlang.h"
#include "ringdesk/features/tickets/billformat.h"
#include "ringdesk/features/tickets/billprinter.h"
#include "ringdesk/features/tickets/calltickets.h"
#include "testing/testenvironment.h"
#include "testing/waitfor.h"

#include <QFile>
#include <QMap>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Records the message boxes and answers them from a script (Cancel when it runs out).
struct Operator {
    // Message texts in the order they were shown.
    QStringList seen;
    QList<int> answers;
    // Runs while a question is open, before it is answered, so a test can change the world in
    // between.
    std::function<void()> onAsk;
    auto presenter()
    {
        // Captures this, so the Operator must outlive the printer that holds the presenter. The
        // title and the third argument are ignored.
        return [this](const QString&, const QString& text, int) {
            seen << text;
            if (onAsk)
                onAsk();
            return answers.isEmpty() ? int(IDCANCEL) : answers.takeFirst();
        };
    }
};

CallTicketTexts sampleTicket()
{
    CallTicketTexts t;
    t.number = QStringLiteral("13800138000");
    t.timeCaption = QStringLiteral("来电时间");
    t.timeText = QStringLiteral("2026-03-04 05:06:07");
    t.fields = {{QStringLiteral("客户名称"), QStringLiteral("王五")}};
    return t;
}

// The formatted lines of sampleTicket() for a type, without line ends.
QList<QByteArray> sampleLines(int type, int width)
{
    // The same BillFormatText calls as the ticket, so these tests check the framing and the order
    // of lines, not the formatting itself. The number is enlarged, and the rule is as wide as the
    // paper.
    const CallTicketTexts t = sampleTicket();
    return {BillFormatText(type, ticketBytes(t.number), true, {}), QByteArray(width, '-'),
            BillFormatText(type, ticketBytes(t.timeCaption + ": " + t.timeText), false, {}),
            BillFormatText(type, ticketBytes(t.fields[0].first + ": " + t.fields[0].second), false, {})};
}

class BillSinks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A width of 16 makes the dashed rule 16 bytes, and 2 space lines end each ticket with two
        // empty lines.
        m_printer.paperWidth = 16;
        m_printer.spaceLines = 2;
        m_printer.messageBox = m_operator.presenter();
    }
    QString path(const char* name) const { return QString::fromStdString(testenv::root()) + u'/' + name; }

    BillPrinter m_printer;
    Operator m_operator;
};

TEST_F(BillSinks, ParallelDeviceGetsEachLineEndingInLineFeed)
{
    m_printer.port = 0;
    m_printer.printerType = 9;
    m_printer.sinkSettings.device = path("lp0");
    // ParallelSink opens without O_CREAT, so the empty file must exist first.
    QFile(m_printer.sinkSettings.device).open(QIODevice::WriteOnly);
    PrintCallTicket(m_printer, sampleTicket());

    // On the parallel port the reset is sent without a line end, then each line and the two space
    // lines end in LF.
    QByteArray expected = hex("1b40");  // the reset is raw: no line end
    for (const QByteArray& line : sampleLines(9, 16))
        expected += line + '\n';
    expected += "\n\n";
    QFile f(m_printer.sinkSettings.device);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_TRUE(m_operator.seen.isEmpty());
}

TEST_F(BillSinks, ParallelDeviceThatCannotBeOpenedRefusesEveryLine)
{
    m_printer.port = 1;
    m_printer.printerType = 1;
    m_printer.sinkSettings.device = path("no/such/lp1");
    PrintCallTicket(m_printer, sampleTicket());
    // Four lines and two space lines; type 1 has no reset.
    EXPECT_EQ(m_operator.seen, QStringList(6, billtext::parallelRefused));
    EXPECT_EQ(m_operator.seen.first(), QStringLiteral("请在状态设置中选择票据打印机的端口为:\"其它\""));
}

// A sink that answers every delivery with one result.
class AnsweringSink : public BillSink {
public:
    explicit AnsweringSink(Result result) : m_result(result) {}
    // The pieces are ignored and the error code is always 0.
    Status deliver(const QList<QByteArray>&) override { return {m_result, 0}; }

private:
    Result m_result;
};

// Skipped means no destination and gives NoPrinter without a message. NotReady on port 6 asks
// once. CannotOpen on port 0 reports each of the 6 lines.
TEST_F(BillSinks, TicketTellsWhetherItReachedAPrinter)
{
    using Result = BillSink::Result;
    const struct {
        int port;
        Result delivery;
        TicketResult ticket;
        qsizetype messages;
    } cases[] = {
        {6, Result::Ok, TicketResult::Printed, 0},
        {7, Result::Ok, TicketResult::Printed, 0},
        // No destination: the driver drops the lines quietly, the result says so.
        {6, Result::Skipped, TicketResult::NoPrinter, 0},
        {7, Result::Skipped, TicketResult::NoPrinter, 0},
        {6, Result::NotReady, TicketResult::Failed, 1},
        {0, Result::CannotOpen, TicketResult::Failed, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "port " << c.port << ", delivery " << int(c.delivery));
        m_operator.seen.clear();
        m_printer.port = c.port;
        m_printer.printerType = 1;
        // A new sink for each case, so no result carries over to the next case.
        m_printer.sink = std::make_unique<AnsweringSink>(c.delivery);
        EXPECT_EQ(PrintCallTicket(m_printer, sampleTicket()), c.ticket);
        EXPECT_EQ(m_operator.seen.size(), c.messages);
    }
    // The next ticket starts afresh.
    m_printer.sink = std::make_unique<AnsweringSink>(Result::Ok);
    // A single record whose fields all read "x", printed through an Ok sink after the failures
    // above.
    EXPECT_EQ(PrintAllRecordsTicket(m_printer, {1, [](int, const QString&) { return QStringLiteral("x"); }}),
              TicketResult::Printed);
}

// The script is empty, so the first question about the missing tty gets Cancel.
TEST_F(BillSinks, SerialLineTheOperatorCancelsFailsTheTicket)
{
    m_printer.port = 2;
    m_printer.printerType = 1;
    m_printer.sinkSettings.device = path("no-such-tty");
    EXPECT_EQ(PrintCallTicket(m_printer, sampleTicket()), TicketResult::Failed);
}

// The other side of a pseudo-terminal: what the serial printer receives.
class PtyPrinter {
public:
    PtyPrinter()
    {
        // The master side is kept here, and the slave path becomes the printer device. If any step
        // fails, m_slave stays empty, which the tests assert against.
        m_fd = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_fd >= 0 && grantpt(m_fd) == 0 && unlockpt(m_fd) == 0) {
            m_slave = QString::fromLocal8Bit(ptsname(m_fd));
            // Non-blocking, so the poll in read returns at once when nothing has arrived.
            fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        }
    }
    ~PtyPrinter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    QString device() const { return m_slave; }
    QByteArray read(qsizetype count)
    {
        // Gathers data until count bytes are in or 10 s pass. Everything so far is returned, so a
        // shortfall shows up in the comparison.
        waitFor(
            [&] {
                char buf[4096];
                const ssize_t n = ::read(m_fd, buf, sizeof buf);
                if (n > 0)
                    m_got.append(buf, n);
                return m_got.size() >= count;
            },
            10000);
        return m_got;
    }

private:
    int m_fd = -1;
    QString m_slave;
    QByteArray m_got;
};

TEST_F(BillSinks, SerialType7PrefixesEveryLineAndEndsItWithCrLf)
{
    PtyPrinter pty;
    ASSERT_FALSE(pty.device().isEmpty());
    m_printer.port = 2;
    m_printer.printerType = 7;
    m_printer.sinkSettings.device = pty.device();
    PrintCallTicket(m_printer, sampleTicket());

    QByteArray expected;  // type 7 has no reset
    QList<QByteArray> lines = sampleLines(7, 16);
    lines << QByteArray() << QByteArray();
    for (const QByteArray& line : lines)
        expected += hex("1b3d01") + line + "\r\n";
    EXPECT_EQ(pty.read(expected.size()).toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    EXPECT_TRUE(m_operator.seen.isEmpty());
}

TEST_F(BillSinks, SerialPrinterNotThereAsksAndCancelDropsOnlyThatLine)
{
    m_printer.port = 3;
    m_printer.printerType = 9;
    m_printer.sinkSettings.device = path("no-such-tty");
    // Seven lines (the reset, 4 lines, 2 space lines) each get one question, and the single Retry
    // asks once more, which makes 8.
    m_operator.answers = {IDRETRY};  // once again, then Cancel for every line
    PrintCallTicket(m_printer, sampleTicket());
    // The reset, four lines, two space lines: one question each, and the retry asked again.
    EXPECT_EQ(m_operator.seen, QStringList(8, billtext::retry));
}

TEST_F(BillSinks, SerialRetryPrintsOnceThePrinterIsThere)
{
    PtyPrinter pty;
    ASSERT_FALSE(pty.device().isEmpty());
    m_printer.port = 4;
    m_printer.printerType = 9;
    m_printer.sinkSettings.device = path("ttyPrinter");
    m_operator.answers = {IDRETRY};
    // The operator plugs the printer in before pressing Retry.
    m_operator.onAsk = [&] { QFile::link(pty.device(), m_printer.sinkSettings.device); };
    BillPrintLine(m_printer, "ok");
    EXPECT_EQ(m_operator.seen, QStringList{billtext::retry});
    EXPECT_EQ(pty.read(4), QByteArray("ok\r\n"));
}

class SpoolerSinks : public BillSinks {
protected:
    // One scheduler serves the whole suite; starting it is slow.
    static void SetUpTestSuite() { s_cupsd = new PrivateCupsd; }
    static void TearDownTestSuite()
    {
        delete s_cupsd;
        s_cupsd = nullptr;
    }
    void SetUp() override
    {
        BillSinks::SetUp();
        // A missing cupsd skips the test, while a cupsd that failed to start fails it.
        if (!s_cupsd->available())
            GTEST_SKIP() << "cupsd is not installed";
        ASSERT_TRUE(s_cupsd->ok()) << s_cupsd->error().toStdString();
        // Jobs left by earlier tests would otherwise be counted.
        s_cupsd->printer().jobs().clear();
    }
    static PrivateCupsd* s_cupsd;
};
PrivateCupsd* SpoolerSinks::s_cupsd = nullptr;

TEST_F(SpoolerSinks, Port6PrintsTheTicketAsOneDocument)
{
    m_printer.port = 6;
    m_printer.printerType = 8;
    PrintCallTicket(m_printer, sampleTicket());

    // In this mode the reset is sent as a line of its own, and the whole ticket arrives as one
    // job.
    QByteArray expected = hex("1d5332") + '\n';  // the reset is a line of its own
    for (const QByteArray& line : sampleLines(8, 16))
        expected += line + '\n';
    expected += "\n\n";
    ASSERT_TRUE(s_cupsd->printer().waitForJobs(1));
    EXPECT_EQ(s_cupsd->printer().jobs().first().toHex(' ').toStdString(), expected.toHex(' ').toStdString());
    // The batch is empty once it has been sent.
    EXPECT_TRUE(m_printer.batch.isEmpty());
    EXPECT_TRUE(m_operator.seen.isEmpty());
}

TEST_F(SpoolerSinks, Port7PrintsEveryLineAsADocument)
{
    m_printer.port = 7;
    m_printer.printerType = 9;
    PrintCallTicket(m_printer, sampleTicket());

    // Each line is its own job. The reset keeps no line end, and each space line is a job of one
    // LF.
    QList<QByteArray> expected{hex("1b40")};
    for (const QByteArray& line : sampleLines(9, 16))
        expected << line + '\n';
    expected << "\n"
             << "\n";
    ASSERT_TRUE(s_cupsd->printer().waitForJobs(int(expected.size())));
    EXPECT_EQ(s_cupsd->printer().jobs(), expected);
}

// A query result of the call log in an embedded database.
// A call-log result of two rows, as the query window hands it over.
CallTicketRows callLogResult()
{
    // Static, so the reader lambda can use it without a capture. A missing field reads as an empty
    // string through QMap::value.
    static const QList<QMap<QString, QString>> rows = {
        {{"Tele", "020-1234"}, {"CTime", "2026-03-05 08:00:00"}, {"User", "李四"}},
        {{"Tele", "13800138000"},
         {"CTime", "2026-03-04 05:06:07"},
         {"User", "张三"},
         {"Grp", "VIP"},
         {"Corp", "某公司"},
         {"Addr", "某路1号"},
         {"Rema", "回电"}},
    };
    return {int(rows.size()), [](int row, const QString& field) { return rows[row].value(field); }};
}

TEST_F(SpoolerSinks, CallLogTicketsOfTheCurrentAndOfAllRecords)
{
    const CallTicketRows result = callLogResult();
    m_printer.port = 6;
    m_printer.printerType = 1;
    m_printer.spaceLines = 1;
    // Record 1 is the second row, and spaceLines is 1.
    PrintCurrentRecordTicket(m_printer, result, 1);
    PrintAllRecordsTicket(m_printer, result);
    ASSERT_TRUE(s_cupsd->printer().waitForJobs(2));

    const QByteArray big1 = hex("1c0e") + "13800138000" + hex("1c7801");
    const QByteArray big2 = hex("1c0e") + "020-1234" + hex("1c7801");
    const QByteArray time = ticketBytes(QStringLiteral("来电时间: "));
    // The name and the group are padded to the paper width: 张三 is 4 bytes, plus 9 spaces, plus
    // "VIP", makes 16.
    EXPECT_EQ(s_cupsd->printer().jobs()[0].toHex(' ').toStdString(),
              (big1 + "\n" + QByteArray(16, '-') + "\n" + time + "2026-03-04 05:06:07\n" +
               ticketBytes(QStringLiteral("张三")) + QByteArray(9, ' ') + "VIP\n" +
               ticketBytes(QStringLiteral("某公司\n某路1号\n回电\n")) + "\n")
                  .toHex(' ')
                  .toStdString());
    // The ticket for all records has no rule and no company, address or remark lines. Each record
    // ends with an empty line, then the single space line follows. 李四 (4 bytes) and 12 spaces fill
    // 16 with an empty group.
    EXPECT_EQ(s_cupsd->printer().jobs()[1].toHex(' ').toStdString(),
              (big2 + "\n" + time + "2026-03-05 08:00:00\n" + ticketBytes(QStringLiteral("李四")) +
               QByteArray(12, ' ') + "\n\n" + big1 + "\n" + time + "2026-03-04 05:06:07\n" +
               ticketBytes(QStringLiteral("张三")) + QByteArray(9, ' ') + "VIP\n\n" + "\n")
                  .toHex(' ')
                  .toStdString());
}

TEST_F(SpoolerSinks, UnknownPrinterIsReportedAndTheBatchKeptUntilTheNextTicket)
{
    m_printer.port = 6;
    m_printer.printerType = 9;
    m_printer.sinkSettings.rawPrinterName = QStringLiteral("nosuchprinter");
    PrintCallTicket(m_printer, sampleTicket());
    EXPECT_EQ(m_operator.seen.join(u'|').toStdString(), billtext::noPrinter.toStdString());
    // The batch still holds the reset, 4 lines and 2 space lines.
    EXPECT_EQ(m_printer.batch.size(), 1 + 4 + 2);
    BillBatch(m_printer, true);
    EXPECT_TRUE(m_printer.batch.isEmpty());
}

TEST_F(SpoolerSinks, QueueThatRefusesJobsIsNotReadyWithTheCode)
{
    // cupsreject makes the queue refuse new jobs.
    ASSERT_TRUE(s_cupsd->admin(QStringLiteral("cupsreject"), {s_cupsd->queue()}));
    m_printer.port = 7;
    m_printer.printerType = 1;
    BillPrintLine(m_printer, "x");
    // The queue accepts jobs again before any ASSERT can end the test, so the later tests get a
    // working queue.
    s_cupsd->admin(QStringLiteral("cupsaccept"), {s_cupsd->queue()});
    ASSERT_EQ(m_operator.seen.size(), 1);
    EXPECT_TRUE(m_operator.seen.first().startsWith(QStringLiteral("打印机未准备好，请稍候再打印(error: ")));
    // The message carries the code returned by the spooler, not 0.
    EXPECT_NE(m_operator.seen.first(), billtext::notReady(0));
}

TEST_F(SpoolerSinks, BatchIsPrintedWhenALineThrows)
{
    m_printer.port = 6;
    m_printer.printerType = 1;
    // The line printed before the throw still goes out as a job, and the exception reaches the
    // caller.
    EXPECT_THROW(PrintBillTicket(m_printer,
                                 [&] {
                                     BillPrintLine(m_printer, "before");
                                     throw std::runtime_error("field");
                                 }),
                 std::runtime_error);
    ASSERT_TRUE(s_cupsd->printer().waitForJobs(1));
    EXPECT_EQ(s_cupsd->printer().jobs().first(), QByteArray("before\n"));
}

}  // namespace
