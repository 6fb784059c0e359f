// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's "打印" with the print way 0: the ticket of the call on display, made of the
// window's own captions, reaches the printer of the ticket settings; without a printer to reach, the
// operator and the run log are told so.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "quietwindow.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/tickets/billformat.h"
#include "ringdesk/features/tickets/billprinter.h"
#include "ringdesk/features/tickets/ui/ticketsfeature.h"
#include "testdatabase.h"
#include "testing/testenvironment.h"
#include "ui_frmveskmain.h"

#include <QAction>
#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TEST(TicketsHooks, PrintCommandSendsTheCallTicketToTheConfiguredPrinter)
{
    // Set before the database and data module exist, so the program reads the language that the
    // Chinese texts compared below assume.
    qputenv("RINGSUITE_LANGID", "2052");
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // The test database is closed and its settings are written to the ini file before TdmTele is
    // made, because TdmTele connects when constructed (checked right after).
    db.closeMain();
    db.writeIniSettings();
    // An ordinary empty file in the test root serves as the printer device, so the bytes sent can
    // be read back.
    const std::string device = testenv::root() + "/lp0";
    QFile(QString::fromStdString(device)).open(QIODevice::WriteOnly);
    WriteIniString("System", "BillPrinterDevice", device);
    // Yes/no questions are answered Yes and everything else OK, by comparing the low bits of the
    // flags with MB_YESNO.
    SetMessagePresenter([](const QString&, const QString&, int flags) {
        return (flags & 0x0F) == MB_YESNO ? int(IDYES) : int(IDOK);
    });

    TdmTele dm;
    ASSERT_TRUE(dm.connected());
    dm.WriteSettingInt(QStringLiteral("BillPrintPort"), 0);
    dm.WriteSettingInt(QStringLiteral("BillPrinterType"), 1);
    // A paper width of 8 matches the eight dashes of the expected separator line.
    dm.WriteSettingInt(QStringLiteral("BillPaperWidth"), 8);
    dm.WriteSettingInt(QStringLiteral("BillSpaceLines"), 1);
    // "User" is quoted through the dialect; the other columns are written bare.
    QSqlQuery(dm.database())
        .exec(QStringLiteral("INSERT INTO Users (%1, Corp, Tele1) VALUES ('张三', 'ACME', '13800138000')")
                  .arg(dm.dialect().quote(QStringLiteral("User"))));

    VeskMainHooks hooks;
    CallQueryHooks queryHooks;
    ContactBookHooks bookHooks;
    DeskFeatureContext context{hooks, queryHooks, bookHooks, dm, mainWindowAccess()};
    // The tickets feature must fill the hooks before the window is built from them.
    TicketsFeature().install(context);
    {
        // The window lives in a block so it is gone before the message presenter is reset.
        TfrmVeskMain window(dm, hooks);
        showQuietly(window);
        window.HandleIncomingCall(QStringLiteral("13800138000"),
                                  QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
        window.runAction(window.ui->APrint);
        // The time caption is read back from the window, because the ticket copies it rather than
        // formatting the time itself.
        const QString time = window.ui->LabelCTime->text();

        // The expected ticket is the number between fixed control bytes, the separator, the
        // caption lines with empty fields still present, and a trailing newline.
        const QByteArray expected = QByteArray("\x1c\x0e"
                                               "13800138000"
                                               "\x1c\x78\x01\n") +
                                    "--------\n" +
                                    ticketBytes(QStringLiteral("来电时间: ") + time + u'\n' +
                                                QStringLiteral("客户名称: 张三\n公司名称: ACME\n联系地址: \n"
                                                               "常用电话: 13800138000\n移动电话: \n")) +
                                    "\n";
        QFile f(QString::fromStdString(device));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Both sides go through ticketText so a mismatch prints as readable text.
        EXPECT_EQ(ticketText(f.readAll()).toStdString(), ticketText(expected).toStdString());

        // The query window's current-record ticket goes to the same printer.
        ASSERT_TRUE(queryHooks.printTickets);
        // Row 1 alone is printed: its Tele value 5550001 is what follows the first ticket in the
        // device file.
        queryHooks.printTickets(&window, 2, 1, false, [](int row, const QString& field) {
            return field == QLatin1String("Tele") ? QStringLiteral("555000%1").arg(row) : QString();
        });
        // The second ticket is appended to the same device file, so reading starts where the first
        // ticket ended.
        f.seek(expected.size());
        EXPECT_TRUE(f.readAll().startsWith(QByteArray("\x1c\x0e"
                                                      "5550001")));
    }
    // Cleared so later tests do not reuse this presenter.
    SetMessagePresenter({});
}

// Port 6 with no CUPS server to ask for a default destination: the driver has nowhere to send.
class TicketsWithoutPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("RINGSUITE_LANGID", "2052");
        // Points the CUPS client at a socket that does not exist, so no default destination can be
        // found. This must be set before any printer look-up in the process.
        qputenv("CUPS_SERVER", QByteArray::fromStdString(testenv::root() + "/no-cupsd.sock"));
        m_db = std::make_unique<TestDatabase>(SqlEngine::Sqlite);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        m_db->closeMain();
        m_db->writeIniSettings();
        // The presenter records each text and captures this, so TearDown resets it before the
        // fixture is destroyed.
        SetMessagePresenter([this](const QString&, const QString& text, int) {
            m_messages << text;
            return int(IDOK);
        });
        m_dm = std::make_unique<TdmTele>();
        ASSERT_TRUE(m_dm->connected());
        m_dm->WriteSettingInt(QStringLiteral("BillPrintWay"), 0);
        // Ticket printing on port 6, which goes through the driver and here finds no destination.
        m_dm->WriteSettingInt(QStringLiteral("BillPrintPort"), 6);
        DeskFeatureContext context{m_hooks, m_queryHooks, m_bookHooks, *m_dm, mainWindowAccess()};
        TicketsFeature().install(context);
    }
    void TearDown() override
    {
        // The data module goes first, then the presenter, then the environment variable.
        m_dm.reset();
        SetMessagePresenter({});
        qunsetenv("CUPS_SERVER");
    }
    QString runLog() const
    {
        // An absent log file reads as empty, so the message check below fails instead of erroring.
        QFile f(m_dm->TeleLogsFile);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // One message that says no ticket printer is reachable, and the same line in the run log.
    void expectToldNoPrinter()
    {
        ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'|').toStdString();
        EXPECT_TRUE(m_messages[0].startsWith(QStringLiteral("没有可用的票据打印机")))
            << m_messages[0].toStdString();
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("RawPrinterName")));
        // The same text must also appear in the run log.
        EXPECT_TRUE(runLog().contains(m_messages[0])) << runLog().toStdString();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmTele> m_dm;
    VeskMainHooks m_hooks;
    CallQueryHooks m_queryHooks;
    ContactBookHooks m_bookHooks;
    QStringList m_messages;
};

TEST_F(TicketsWithoutPrinter, MainWindowPrintSaysNoTicketPrinterIsReachable)
{
    TfrmVeskMain window(*m_dm, m_hooks);
    showQuietly(window);
    window.HandleIncomingCall(QStringLiteral("13800138000"), QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    m_messages.clear();
    window.runAction(window.ui->APrint);
    expectToldNoPrinter();
}

TEST_F(TicketsWithoutPrinter, QueryWindowTicketsSayNoTicketPrinterIsReachable)
{
    QSqlQuery insert(m_dm->database());
    insert.prepare(QStringLiteral("INSERT INTO Logs (Tele, CTime) VALUES (?, %1)")
                       .arg(m_dm->dialect().dateParam(QStringLiteral("?"))));
    insert.addBindValue(QStringLiteral("5550001"));
    insert.addBindValue(QStringLiteral("2026-12-12 09:30:00"));
    ASSERT_TRUE(insert.exec());
    // The query window has no main window here, so the ticket settings are loaded directly with a
    // null window.
    m_hooks.loadTicketSettings(nullptr);  // as the main window's first show does
    for (const char* command : {"miPrintAll", "miPrintCurrent"}) {
        SCOPED_TRACE(command);
        TfrmQueryTele window(*m_dm, m_queryHooks);
        window.show();
        // The query must find the single inserted call, which becomes row 0.
        ASSERT_TRUE(window.RunQuery());
        window.setCurrentRow(0);
        m_messages.clear();
        // The log is removed so each command's log line is checked against only what that command
        // wrote.
        QFile::remove(m_dm->TeleLogsFile);
        window.action(QLatin1String(command))->trigger();
        expectToldNoPrinter();
    }
}

}  // namespace
