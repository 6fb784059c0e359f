// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window on the engine this program was built for (offscreen).
#include "deskdatatest.h"
#include "ringdesk/features/statistics/ui/frmcallstatistics.h"

#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Window tests on the DeskDataTest fixture, whose m_dm, exec and q this class uses.
class CallStatisticsWindowTest : public DeskDataTest {
protected:
    void TearDown() override
    {
        // The window is released before the base tear-down, the reverse of the order in which the
        // two were made.
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // The default userId is a typed null Int, so a call stays unlinked unless a contact ID is
    // given.
    void call(const QString& time, const QString& tele, const QVariant& userId = QVariant(QMetaType(QMetaType::Int)))
    {
        exec("INSERT INTO " + q("Logs") + " (" + q("CTime") + ", " + q("Tele") + ", " + q("UserID") + ") VALUES (" +
                 m_dm->dialect().dateParam("?") + ", ?, ?)",
             {time, tele, userId});
    }
    TfrmCallStatistics& window()
    {
        StatisticsHooks hooks;
        // showCall only records each call ID it is asked to show, so the test can check which call
        // a double-click chose.
        hooks.showCall = [this](const QString& id) { m_shown << id; };
        m_window = std::make_unique<TfrmCallStatistics>(*m_dm, hooks);
        // today is pinned, so Today, ThisMonth and Last30Days are measured from a fixed day.
        m_window->today = [] { return QDate(2024, 3, 6); };
        m_window->resize(1000, 700);
        m_window->show();
        return *m_window;
    }
    QString newestCallOf(const QString& tele)
    {
        // The newest call of a number is its highest ID, the one the top-callers grid is expected
        // to open.
        return exec("SELECT MAX(" + q("ID") + ") FROM " + q("Logs") + " WHERE " + q("Tele") + " = ?", {tele}).toString();
    }

    std::unique_ptr<TfrmCallStatistics> m_window;
    QStringList m_shown;
};

TEST_F(CallStatisticsWindowTest, TheRangeChoosesTheCallsCountedAndTheTopCallersOpenTheirNewestCall)
{
    exec("INSERT INTO " + q("Users") + " (" + q("ID") + ", " + q("User") + ", " + q("Corp") + ") VALUES (7, '张三', '甲公司')");
    call("2024-03-06 09:00:00", "111", 7);
    call("2024-03-06 10:00:00", "111", 7);
    call("2024-03-05 10:00:00", "222");
    call("2024-02-20 10:00:00", "333");
    TfrmCallStatistics& w = window();

    // Today takes the two 111 calls; ThisMonth adds the 222 call of the day before; the chosen
    // February range takes only 333; Last30Days reaches back over all four.
    w.setRange(StatisticsRange::Today);
    EXPECT_EQ(w.statistics().total, 2);
    w.setRange(StatisticsRange::ThisMonth);
    EXPECT_EQ(w.statistics().total, 3);
    w.setRange(StatisticsRange::Chosen, {QDate(2024, 2, 1), QDate(2024, 2, 29)});
    EXPECT_EQ(w.statistics().total, 1);
    w.setRange(StatisticsRange::Last30Days);
    EXPECT_EQ(w.statistics().total, 4);

    // Columns hold number, name, company and count: 111 comes first with contact 7's name and
    // company and two calls.
    QTableWidget* grid = w.topCallers();
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(0, 0)->text(), "111");
    EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("张三"));
    EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(grid->item(0, 3)->text(), "2");
    // A double-click on any cell of the row, here the name, passes that number's newest call ID to
    // showCall.
    emit grid->cellDoubleClicked(0, 1);
    EXPECT_EQ(m_shown, QStringList{newestCallOf("111")});
}

TEST_F(CallStatisticsWindowTest, ChartsAndTablesGoToFiles)
{
    call("2024-03-06 09:00:00", "111");
    TfrmCallStatistics& w = window();
    w.setRange(StatisticsRange::ThisMonth);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QList<QChartView*> views = w.chartViews();
    // Every chart view must export as both PNG and PDF.
    ASSERT_EQ(views.size(), 5);
    for (QChartView* view : views) {
        const QString png = dir.filePath(view->objectName() + ".png");
        const QString pdf = dir.filePath(view->objectName() + ".pdf");
        ASSERT_TRUE(w.exportChart(view, png));
        ASSERT_TRUE(w.exportChart(view, pdf));
        const QImage image(png);
        // The PNG is twice the view's size in each direction.
        EXPECT_EQ(image.size(), view->size() * 2) << png.toStdString();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // A PDF file starts with the bytes "%PDF-".
        EXPECT_TRUE(file.read(5) == "%PDF-") << pdf.toStdString();
    }
    // One export writes the named workbook plus the ones with -days, -hours and -operators
    // inserted before the extension.
    ASSERT_TRUE(w.exportTables(dir.filePath("calls.xlsx")));
    for (const char* name : {"calls.xlsx", "calls-days.xlsx", "calls-hours.xlsx", "calls-operators.xlsx"})
        EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name;
}

}  // namespace
