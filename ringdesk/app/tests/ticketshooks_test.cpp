// The main window's "打印" with the print way 0: the ticket of the call on display, made of the
// window's own captions, reaches the printer of the ticket settings.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/ticketshooks.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/tickets/billformat.h"
#include "testdatabase.h"
#include "testing/testenvironment.h"
#include "ui_frmveskmain.h"

#include <QFile>
#include <QSqlQuery>

#include <gtest/gtest.h>

namespace {

TEST(TicketsHooks, PrintCommandSendsTheCallTicketToTheConfiguredPrinter)
{
    qputenv("RINGSUITE_LANGID", "2052");
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    db.closeMain();
    db.writeIniSettings();
    const std::string device = testenv::root() + "/lp0";
    QFile(QString::fromStdString(device)).open(QIODevice::WriteOnly);
    WriteIniString("System", "BillPrinterDevice", device);
    SetMessagePresenter([](const QString&, const QString&, int flags) {
        return (flags & 0x0F) == MB_YESNO ? int(IDYES) : int(IDOK);
    });

    TdmTele dm;
    ASSERT_TRUE(dm.connected());
    dm.WriteSettingInt(QStringLiteral("BillPrintPort"), 0);
    dm.WriteSettingInt(QStringLiteral("BillPrinterType"), 1);
    dm.WriteSettingInt(QStringLiteral("BillPaperWidth"), 8);
    dm.WriteSettingInt(QStringLiteral("BillSpaceLines"), 1);
    QSqlQuery(dm.database())
        .exec(QStringLiteral("INSERT INTO Users (%1, Corp, Tele1) VALUES ('张三', 'ACME', '13800138000')")
                  .arg(dm.dialect().quote(QStringLiteral("User"))));

    VeskMainHooks hooks;
    CallQueryHooks queryHooks;
    installTicketsHooks(hooks, queryHooks, dm);
    {
        TfrmVeskMain window(dm, false, hooks);
        window.countdownBox = [](const QString&, const QString&, int, int result) { return result; };
        window.playSound = [](const QString&) {};
        window.isActiveForm = [] { return true; };
        window.show();  // the first show loads the ticket settings
        window.HandleIncomingCall(QStringLiteral("13800138000"),
                                  QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
        window.runAction(window.ui->APrint);
        const QString time = window.ui->LabelCTime->text();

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
        EXPECT_EQ(ticketText(f.readAll()).toStdString(), ticketText(expected).toStdString());

        // The query window's current-record ticket goes to the same printer.
        ASSERT_TRUE(queryHooks.printTickets);
        queryHooks.printTickets(&window, 2, 1, false, [](int row, const QString& field) {
            return field == QLatin1String("Tele") ? QStringLiteral("555000%1").arg(row) : QString();
        });
        f.seek(expected.size());
        EXPECT_TRUE(f.readAll().startsWith(QByteArray("\x1c\x0e"
                                                      "5550001")));
    }
    SetMessagePresenter({});
}

}  // namespace
