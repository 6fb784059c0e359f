// SPDX-License-Identifier: GPL-3.0-or-later
// Report templates in the program: the query window's and the contact book's print and design
// commands, and the main window's with the print way 1, on the engine this program was built for.
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "quietwindow.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportexpression.h"
#include "ringdesk/features/reports/templatexml.h"
#include "ringdesk/features/reports/ui/reportsfeature.h"
#include "ringdesk/features/reports/ui/frmreportdesigner.h"
#include "ringdesk/features/reports/ui/frmreportpreview.h"
#include "testing/testenvironment.h"
#include "ui_frmveskmain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QSqlQuery>
#include <QTimer>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Runs `check` on the modal window of type W once it is open (it must close the window).
template <typename W> void whenModal(std::function<void(W*)> check, bool* seen)
{
    // The timer has no parent and frees itself with deleteLater in both exit branches. The flag
    // behind seen must outlive it; the tests keep it alive because the trigger that opens the
    // modal window blocks until the window closes.
    auto* timer = new QTimer;
    // Polling every 10 ms, with the 500-try limit below, gives roughly 5 seconds to find the
    // window before giving up.
    timer->setInterval(10);
    // The counter lives in a shared_ptr so the lambda, which is not mutable, can still count
    // across timeouts.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, check, seen, tries] {
        // activeModalWidget is non-null only while a modal dialog runs its own event loop, so this
        // branch fires from inside the nested loop started by the trigger.
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before check runs, so a nested event loop inside check cannot fire the timer
            // a second time.
            timer->stop();
            timer->deleteLater();
            *seen = true;
            check(w);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
        }
    });
    // This must be armed before the action is triggered, because the trigger only returns once the
    // modal window has closed.
    timer->start();
}

// Collects the texts of every item the report places on the zero-based page, in the order
// composePage returns them.
QStringList pageTexts(const Report& r, int page)
{
    QStringList out;
    for (const PlacedItem& i : r.composePage(page))
        out << i.text;
    return out;
}

// Evaluates the name as an expression in which only the layout's variables resolve. The callback
// reports false for names the layout does not know and otherwise hands back the variable's stored
// value.
QString variableValue(const Report& r, const QString& name)
{
    ExpressionContext c;
    c.variable = [&r](const QString& n, QString& e) {
        const ReportVariable* v = r.layout().variable(n);
        if (v)
            e = v->value;
        return v != nullptr;
    };
    return evaluateExpression(name, c).text;
}

// DeskDataTest supplies the data module m_dm, the recorded messages m_messages, exec and the
// identifier quoting q.
class ReportsHooksTest : public DeskDataTest {
protected:
    // No Report folder from an earlier test (the designer makes it anew); the hooks need the data module.
    void SetUp() override
    {
        // This runs before the base SetUp so no template saved by an earlier test is loaded; the
        // designer recreates the folder when it saves.
        QDir(QString::fromStdString(testenv::appDir()) + QStringLiteral("Report")).removeRecursively();
        // If the base setup fails, the fixture stops here, since the data module used next would
        // not be usable.
        ASSERT_NO_FATAL_FAILURE(DeskDataTest::SetUp());
        // The reports feature fills the three hook sets. Windows built later from these hooks get
        // its print and design commands, so this must happen before any window is created.
        DeskFeatureContext context{m_hooks, m_queryHooks, m_bookHooks, *m_dm, mainWindowAccess()};
        ReportsFeature().install(context);
    }
    void addContact(const QString& user, const QString& tele1, const QString& grp = {},
                    const QString& corp = {})
    {
        // Table and column names go through q. Values are bound as parameters, so apostrophes such
        // as the one in O'Brien need no escaping.
        exec("INSERT INTO " + q("Users") + " (" + q("User") + ", " + q("Tele1") + ", " + q("Grp") + ", " +
                 q("Corp") + ") VALUES (?, ?, ?, ?)",
             {user, tele1, grp, corp});
    }
    // The time is bound as text and converted by the dialect's dateParam wrapper. A null LongLong
    // userId stores a call with no contact.
    void addCall(const QString& tele, const QString& time, const QVariant& userId)
    {
        exec("INSERT INTO " + q("Logs") + " (" + q("Tele") + ", " + q("CTime") + ", " + q("UserID") +
                 ") VALUES (?, " + m_dm->dialect().dateParam("?") + ", ?)",
             {tele, time, userId});
    }
    // Returns -1 when the query fails or no contact has that name.
    qlonglong contactId(const QString& user)
    {
        QSqlQuery query(m_dm->database());
        query.prepare("SELECT " + q("ID") + " FROM " + q("Users") + " WHERE " + q("User") + " = ?");
        query.addBindValue(user);
        return query.exec() && query.next() ? query.value(0).toLongLong() : -1;
    }
    QString reportPath(const char* file) const
    {
        return m_dm->appDir() + QStringLiteral("Report/") + QLatin1String(file);
    }

    // These hooks are filled by the feature and shared with every window the tests create, so they
    // outlive those windows.
    VeskMainHooks m_hooks;
    CallQueryHooks m_queryHooks;
    ContactBookHooks m_bookHooks;
};

// Sixty calls alternate between two numbers: odd i is a call from 555 by the contact, and even i
// is a call from 666 with a null user id. The query therefore matches 30 calls, and the newest of
// them is i = 59.
TEST_F(ReportsHooksTest, QueryWindowPreviewsItsResultAndTheDesignerSavesIntoANewReportFolder)
{
    // The apostrophe and the CJK characters exercise quoting and Unicode through the query
    // condition and the preview.
    addContact(QStringLiteral("O'Brien 欧阳"), QStringLiteral("555"));
    const qlonglong obrien = contactId(QStringLiteral("O'Brien 欧阳"));
    // arg(i, 2, 10, '0') pads the minute to two digits, so i = 5 gives "10:05:00" and i = 59 gives
    // "10:59:00".
    for (int i = 0; i < 60; ++i)
        addCall(i % 2 ? QStringLiteral("555") : QStringLiteral("666"),
                QStringLiteral("2026-12-01 10:%1:00").arg(i, 2, 10, QLatin1Char('0')),
                i % 2 ? QVariant(obrien) : QVariant(QMetaType(QMetaType::LongLong)));
    TfrmQueryTele window(*m_dm, m_queryHooks);
    window.show();
    window.btnClearClick();  // the boxes show the current call
    window.box(QStringLiteral("User"))->setText(QStringLiteral("O'Brien%"));
    window.btnQueryClick();
    // 30 is the count of odd i, the calls from 555.
    ASSERT_EQ(window.result().count(), 30);

    bool seen = false;
    whenModal<TfrmReportPreview>(
        [](TfrmReportPreview* preview) {
            const Report& r = preview->report();
            EXPECT_EQ(preview->zoom(), 1.0);
            // The 30 rows fit on one page, hence the "1 / 1" page text checked below.
            EXPECT_EQ(r.prepared().pageCount(), 1);
            const QStringList texts = pageTexts(r, 0);
            EXPECT_TRUE(texts.contains(QStringLiteral("来电查询")));
            EXPECT_TRUE(texts.contains(QStringLiteral("O'Brien 欧阳")));
            EXPECT_TRUE(texts.contains(QStringLiteral("1 / 1")));
            EXPECT_TRUE(texts.contains(QStringLiteral("2026-12-01 10:59:00")));  // the newest call first
            EXPECT_FALSE(texts.contains(QStringLiteral("666")));
            // The condition arrives whole, its quotes included.
            const QString condition = variableValue(r, QStringLiteral("QueryCondition"));
            EXPECT_TRUE(condition.startsWith(QStringLiteral("Where "))) << condition.toStdString();
            // The value appears exactly as typed inside single quotes, with its own apostrophe not
            // doubled.
            EXPECT_TRUE(condition.contains(QStringLiteral("'O'Brien%'"))) << condition.toStdString();
            // Closing the preview ends its modal loop, letting the trigger return.
            preview->reject();
        },
        &seen);
    window.action(QStringLiteral("miPrint"))->trigger();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join(u'\n').toStdString();

    seen = false;
    whenModal<TfrmReportDesigner>(
        [](TfrmReportDesigner* designer) {
            designer->insertItem(QStringLiteral("[QueryCondition]"));
            // saveClick returns true once the template is written.
            EXPECT_TRUE(designer->saveClick());
            designer->reject();
        },
        &seen);
    window.action(QStringLiteral("miDesign"))->trigger();
    EXPECT_TRUE(seen);
    const TemplateReadResult saved = loadTemplateFile(reportPath("TeleLogs.fr3"));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    // The design only added an object and no band, so the saved file has exactly as many bands as
    // the built-in call list layout.
    EXPECT_EQ(saved.report.bands.size(), callListLayout().bands.size());

    // The window's report keeps the design: the next preview shows the condition in the rows.
    seen = false;
    whenModal<TfrmReportPreview>(
        [](TfrmReportPreview* preview) {
            // The texts are joined so the condition can be found wherever it lands within a row.
            EXPECT_TRUE(pageTexts(preview->report(), 0).join(u'|').contains(QStringLiteral("'O'Brien%'")));
            preview->reject();
        },
        &seen);
    window.action(QStringLiteral("miPrint"))->trigger();
    EXPECT_TRUE(seen);
}

TEST_F(ReportsHooksTest, ContactBookUsesItsTemplateFileAndRefusesAForeignOne)
{
    addContact(QStringLiteral("张三"), QStringLiteral("123"), QStringLiteral("同事"));
    addContact(QStringLiteral("李四"), QStringLiteral("456"), QStringLiteral("客户"));
    ReportTemplate custom = contactListLayout();
    // The title's bracketed name is a variable. The expected title has two spaces before "Where":
    // one from this text and one at the start of the condition's value.
    custom.band(BandKind::ReportTitle)->objects[0].text = QStringLiteral("我的通讯录 [查询条件]");
    ASSERT_TRUE(saveTemplateFile(custom, reportPath("Users.fr3")));
    {
        auto* book = new TfrmUserSetup(*m_dm, m_bookHooks);
        // Delete-on-close is turned off so the object survives closing and the explicit delete
        // below is the only one.
        book->setAttribute(Qt::WA_DeleteOnClose, false);
        book->show();
        // The surname filter keeps 张三 and drops 李四.
        book->surnameBox()->setCurrentText(QStringLiteral("张"));
        bool seen = false;
        whenModal<TfrmReportPreview>(
            [](TfrmReportPreview* preview) {
                const QStringList texts = pageTexts(preview->report(), 0);
                const QString title = texts.value(0);
                EXPECT_TRUE(title.startsWith(QStringLiteral("我的通讯录  Where "))) << title.toStdString();
                EXPECT_TRUE(title.contains(QStringLiteral("'")) && title.contains(QStringLiteral("张")))
                    << title.toStdString();
                EXPECT_TRUE(texts.contains(QStringLiteral("张三")));
                EXPECT_FALSE(texts.contains(QStringLiteral("李四")));
                // "1" is the line number of the single matching row.
                EXPECT_TRUE(texts.contains(QStringLiteral("1")));  // [Line#]
                preview->reject();
            },
            &seen);
        book->action(QStringLiteral("miPrint"))->trigger();
        EXPECT_TRUE(seen);
        delete book;
    }

    // Well-formed XML that is not a report template, which the book must refuse.
    QFile other(reportPath("Users.fr3"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"/>");
    other.close();
    auto* book = new TfrmUserSetup(*m_dm, m_bookHooks);
    book->setAttribute(Qt::WA_DeleteOnClose, false);
    book->show();
    bool seen = false;
    whenModal<TfrmReportPreview>(
        [](TfrmReportPreview* preview) {
            // The refused file falls back to the built-in layout, whose texts include 通讯录.
            EXPECT_TRUE(pageTexts(preview->report(), 0).contains(QStringLiteral("通讯录")));  // the built-in
            preview->reject();
        },
        &seen);
    book->action(QStringLiteral("miPrint"))->trigger();
    EXPECT_TRUE(seen);
    // Exactly one message is shown, and it names the refused file.
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("Users.fr3 不是报表模板")))
        << m_messages[0].toStdString();
    delete book;
}

TEST_F(ReportsHooksTest, MainWindowDesignsAnEmptyReportOverTheCallerAndPrintsIt)
{
    // Print way 1 makes the main window use report templates rather than tickets.
    m_dm->WriteSettingInt(QStringLiteral("BillPrintWay"), 1);
    addContact(QStringLiteral("张三"), QStringLiteral("13800138000"), QString(), QStringLiteral("ACME"));
    TfrmVeskMain window(*m_dm, m_hooks);
    showQuietly(window);
    // The incoming call puts the caller on display, and under print way 1 the design command
    // becomes visible.
    window.HandleIncomingCall(QStringLiteral("13800138000"), QDateTime(QDate(2026, 12, 12), QTime(9, 30)));
    EXPECT_TRUE(window.ui->APrintDesign->isVisible());

    bool seen = false;
    whenModal<TfrmReportDesigner>(
        [](TfrmReportDesigner* designer) {
            // With no Tele.fr3 yet, the designer opens an empty report, while the caller's
            // variables are already set.
            EXPECT_TRUE(designer->editor().layout().bands.isEmpty());  // the empty report
            EXPECT_EQ(variableValue(designer->report(), QStringLiteral("TeleNo")),
                      QStringLiteral("13800138000"));
            designer->addBand(BandKind::MasterData);
            designer->insertItem(QStringLiteral("[frxDBDataset1.\"User\"] [TeleNo] [TeleTime]"));
            designer->editor().setObjectRect(designer->editor().selection(), QRectF(0, 0, 150, 6));
            EXPECT_TRUE(designer->saveClick());
            designer->reject();
        },
        &seen);
    // Designing saves Tele.fr3 into the Report folder that SetUp removed.
    window.runAction(window.ui->APrintDesign);
    ASSERT_TRUE(seen);
    ASSERT_TRUE(QFile::exists(reportPath("Tele.fr3")));

    // Designing again shows the design over the caller's contact.
    seen = false;
    whenModal<TfrmReportDesigner>(
        [&window](TfrmReportDesigner* designer) {
            Report& r = designer->report();
            // The designer's report is prepared here before composing, unlike the preview's.
            ASSERT_TRUE(r.prepare());
            EXPECT_EQ(pageTexts(r, 0),
                      QStringList{QStringLiteral("张三 13800138000 ") + window.ui->LabelCTime->text()});
            designer->reject();
        },
        &seen);
    window.runAction(window.ui->APrintDesign);
    ASSERT_TRUE(seen);

    m_messages.clear();
    window.runAction(window.ui->APrint);
    // What printing does depends on the machine, so the message is checked only when no default
    // printer exists.
    if (QPrinterInfo::defaultPrinter().isNull()) {
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].contains(QStringLiteral("没有设置打印机"))) << m_messages[0].toStdString();
    }
}

TEST_F(ReportsHooksTest, MainWindowPrintWithoutAPrinterSaysHowToSetOneAndLogsIt)
{
    // No CUPS server to name a default printer (set before the first printer look-up of the process).
    qputenv("CUPS_SERVER", QByteArray::fromStdString(testenv::root() + "/no-cupsd.sock"));
    // Fails at once if a default printer is still found, since then the no-printer message cannot
    // be tested.
    ASSERT_TRUE(QPrinterInfo::defaultPrinter().isNull()) << "a default printer is set up";
    m_dm->WriteSettingInt(QStringLiteral("BillPrintWay"), 1);
    TfrmVeskMain window(*m_dm, m_hooks);
    showQuietly(window);
    window.HandleIncomingCall(QStringLiteral("13800138000"), QDateTime(QDate(2026, 12, 12), QTime(9, 30)));

    m_messages.clear();
    window.runAction(window.ui->APrint);
    // Unset before the assertions, so a failing ASSERT cannot leave the variable set.
    qunsetenv("CUPS_SERVER");
    ASSERT_EQ(m_messages.size(), 1) << m_messages.join(u'|').toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("没有设置打印机"))) << m_messages[0].toStdString();
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("设为默认打印机"))) << m_messages[0].toStdString();
    QFile log(m_dm->TeleLogsFile);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The message shown to the operator is also appended to the run log file.
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(m_messages[0]));
}

}  // namespace
