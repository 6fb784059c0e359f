// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing a report: rows onto pages, bands at their places, and the layouts that cannot work.
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/templatexml.h"
#include "testing/testenvironment.h"

#include <QFile>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Builds five columns filled the way the call list reads them: "Tele" is "1380000" plus the row
// number padded to four digits. Row 1 gives "13800000001" and row 42 gives "13800000042". "User"
// is "用户" plus the number. Tele1 and Rema stay empty, and every row shares one CTime.
TableDataSet calls(int rows)
{
    TableDataSet set({QStringLiteral("Tele"), QStringLiteral("User"), QStringLiteral("Tele1"),
                      QStringLiteral("Rema"), QStringLiteral("CTime")});
    // Counting starts at 1, so data row 0 holds the number ending in 0001 and the user "用户1".
    for (int i = 1; i <= rows; ++i)
        set.appendRow({QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("用户%1").arg(i), QString(), QString(),
                       QStringLiteral("2026-12-01 10:00:00")});
    return set;
}

// Keeps only Text items, in the order composePage placed them, so lines and other kinds never show
// up among the strings.
QStringList texts(const QList<PlacedItem>& items)
{
    QStringList out;
    for (const PlacedItem& i : items)
        if (i.kind == ObjectKind::Text)
            out << i.text;
    return out;
}

// Returns the first Text item whose whole text matches, or nullptr when none does. The pointer
// points into the list, so the list must outlive it.
const PlacedItem* itemWithText(const QList<PlacedItem>& items, const QString& text)
{
    for (const PlacedItem& i : items)
        if (i.kind == ObjectKind::Text && i.text == text)
            return &i;
    return nullptr;
}

TEST(ReportEngine, RowsFillPagesBetweenHeaderAndFooter)
{
    // A4 with 10 mm margins: 277 mm. The first page holds title 8 + header 6 + footer 6, so
    // (277 - 20) / 6 = 42 rows; later pages (277 - 12) / 6 = 44 rows.
    const struct {
        // The number of rows fed to calls().
        int rows;
        // The rowCount expected on each prepared page, in order. Zero rows still yield one page
        // holding no rows.
        QList<int> perPage;
    } cases[] = {
        {0, {0}}, {1, {1}}, {42, {42}}, {43, {42, 1}}, {86, {42, 44}}, {87, {42, 44, 1}},
    };
    for (const auto& c : cases) {
        TableDataSet data = calls(c.rows);
        Report r;
        r.setLayout(callListLayout());
        r.setDataSet(kDataSetName, &data);
        ASSERT_TRUE(r.prepare()) << r.error().toStdString();
        QList<int> perPage;
        int next = 0;
        // The slices must be contiguous: each firstRow equals the sum of the earlier rowCounts.
        // For 87 rows that means 0, 42 and 86.
        for (const PageSlice& s : r.prepared().pages) {
            perPage << s.rowCount;
            EXPECT_EQ(s.firstRow, next);
            next += s.rowCount;
        }
        EXPECT_EQ(perPage, c.perPage) << c.rows << " rows";
        // Only the first page carries the title band, which is why it holds 42 rows instead of 44.
        EXPECT_TRUE(r.prepared().pages[0].title);
    }
}

TEST(ReportEngine, PagesShowTheirBandsNumbersAndRows)
{
    // 50 rows split into 42 on the first page and 8 on the second, giving the two pages asserted
    // below.
    TableDataSet data = calls(50);
    Report r;
    r.setLayout(callListLayout());
    r.setDataSet(kDataSetName, &data);
    // A fixed print time makes the [Date] [Time] text predictable as "2026-12-13  09:08:07", with
    // two spaces.
    ASSERT_TRUE(r.prepare(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7))));
    ASSERT_EQ(r.prepared().pageCount(), 2);

    const QList<PlacedItem> first = r.composePage(0);
    const QStringList firstTexts = texts(first);
    EXPECT_TRUE(firstTexts.contains(QStringLiteral("来电查询")));
    EXPECT_TRUE(firstTexts.contains(QStringLiteral("2026-12-13  09:08:07")));
    EXPECT_TRUE(firstTexts.contains(QStringLiteral("1 / 2")));
    EXPECT_TRUE(firstTexts.contains(QStringLiteral("用户42")));
    EXPECT_FALSE(firstTexts.contains(QStringLiteral("用户43")));
    // Title at the top margin, header below it, first row below that, footer at the bottom margin.
    EXPECT_EQ(itemWithText(first, QStringLiteral("来电查询"))->rect.top(), 10);
    // Rects are in millimetres on the paper. The y of 18 is the 10 mm margin plus the 8 mm title.
    // The x of 19.9 is the 10 mm margin plus the caption's own 9.9 within the band.
    EXPECT_EQ(itemWithText(first, QStringLiteral("来电号码"))->rect, QRectF(19.9, 18, 25, 6));
    // The first row sits directly under the 6 mm header: 18 + 6 = 24.
    EXPECT_EQ(itemWithText(first, QStringLiteral("13800000001"))->rect, QRectF(19.9, 24, 25, 6));
    // The footer ends at the bottom margin: 297 - 10 = 287.
    EXPECT_EQ(itemWithText(first, QStringLiteral("1 / 2"))->rect.bottom(), 287);

    const QStringList second = texts(r.composePage(1));
    EXPECT_FALSE(second.contains(QStringLiteral("来电查询")));  // the title opens the report only
    EXPECT_TRUE(second.contains(QStringLiteral("来电号码")));   // the page header repeats
    EXPECT_TRUE(second.contains(QStringLiteral("2 / 2")));
    // Page 2 starts at data row 43, and its line number follows on from page 1 instead of
    // restarting at 1.
    EXPECT_TRUE(second.contains(QStringLiteral("43")));  // [Line] runs on across pages
    EXPECT_TRUE(second.contains(QStringLiteral("用户50")));
    // Composing a page past the last one yields an empty list, not an error.
    EXPECT_TRUE(r.composePage(2).isEmpty());
}

// Each case breaks the default call list one way. The error text must name the band or the reason
// in Chinese, because that is what reaches the user.
TEST(ReportEngine, LayoutsThatCannotFitAreRefusedWithTheReason)
{
    TableDataSet data = calls(3);
    const struct {
        const char* what;
        std::function<void(ReportTemplate&)> change;
        const char* reason;
    } cases[] = {
        {"band taller than the page", [](ReportTemplate& t) { t.band(BandKind::MasterData)->height = 300; },
         "栏 MasterData1 高 300 毫米"},
        {"header, row and footer",
         [](ReportTemplate& t) {
             // The title, header and footer come to 276 mm, so the 277 mm of usable height has no
             // room for a 6 mm data row.
             t.band(BandKind::ReportTitle)->height = 1;
             t.band(BandKind::PageHeader)->height = 140;
             t.band(BandKind::PageFooter)->height = 135;
         },
         "一行数据"},
        {"title, header and footer",
         [](ReportTemplate& t) {
             // Title 200, footer 77 and header 6 come to 283 mm, already past 277 before any row.
             t.band(BandKind::ReportTitle)->height = 200;
             t.band(BandKind::PageFooter)->height = 77;
             t.band(BandKind::PageHeader)->height = 6;
         },
         "报表标题"},
    };
    for (const auto& c : cases) {
        Report r;
        ReportTemplate t = callListLayout();
        c.change(t);
        r.setLayout(t);
        r.setDataSet(kDataSetName, &data);
        EXPECT_FALSE(r.prepare()) << c.what;
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.reason)))
            << c.what << ": " << r.error().toStdString();
        // A refused prepare must leave no half-built pages behind.
        EXPECT_TRUE(r.prepared().isEmpty());
    }
}

TEST(ReportEngine, ObjectsOutsideThePageAndEmptyReportsDoNoHarm)
{
    // Even a layout with no bands prepares to one page, and that page composes to nothing.
    Report empty;
    empty.setLayout(emptyLayout());
    ASSERT_TRUE(empty.prepare());
    EXPECT_EQ(empty.prepared().pageCount(), 1);
    EXPECT_TRUE(empty.composePage(0).isEmpty());

    // An object far outside the paper is placed where it says; painting clips it.
    ReportTemplate t = callListLayout();
    ReportObject far;
    // In millimetres relative to the band. The placed x becomes 10 + 500 = 510 because the left
    // margin is added and nothing clamps it.
    far.rect = QRectF(500, -40, 30, 6);
    far.text = QStringLiteral("far");
    t.band(BandKind::PageFooter)->objects << far;
    Report r;
    // Without a data set the report has zero rows, so footer objects still get placed on the one
    // page.
    r.setLayout(t);  // no data set attached: no rows, one page
    ASSERT_TRUE(r.prepare());
    ASSERT_EQ(r.prepared().pageCount(), 1);
    const QList<PlacedItem> items = r.composePage(0);
    const PlacedItem* placed = itemWithText(items, QStringLiteral("far"));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->rect.left(), 510);
}

// As many rows as asked for, without holding them.
class EndlessRows : public ReportDataSet {
public:
    // Reports any row count without storing rows. That lets the test ask for INT_MAX rows without
    // allocating them.
    explicit EndlessRows(int rows) : m_rows(rows) {}
    int rowCount() override { return m_rows; }
    QStringList fieldNames() override { return {QStringLiteral("Tele")}; }
    // Answers with the row index for every field name, so there is always a value to show.
    bool text(int row, const QString&, QString& value) override
    {
        value = QString::number(row);
        return true;
    }

private:
    int m_rows;
};

TEST(ReportEngine, TinyRowsAreOneMillimetreApartAndEndlessReportsAreRefused)
{
    // 277 mm less title, header and footer: 257 rows of 1 mm on the first page, 265 on the others.
    for (const double height : {1e-7, 1e-300, 0.0, 0.5}) {
        TableDataSet data = calls(1000);
        ReportTemplate t = callListLayout();
        t.band(BandKind::MasterData)->height = height;
        Report r;
        r.setLayout(t);
        r.setDataSet(kDataSetName, &data);
        ASSERT_TRUE(r.prepare()) << height << ": " << r.error().toStdString();
        QList<int> perPage;
        for (const PageSlice& s : r.prepared().pages)
            perPage << s.rowCount;
        EXPECT_EQ(perPage, (QList<int>{257, 265, 265, 213})) << height;
        const QList<PlacedItem> page = r.composePage(1);
        // Rows 258 and 259 (1-based) are the first two on page 2, so their tops differ by exactly
        // the 1 mm minimum.
        EXPECT_EQ(itemWithText(page, QStringLiteral("13800000259"))->rect.top() -
                      itemWithText(page, QStringLiteral("13800000258"))->rect.top(),
                  1)
            << height;
    }

    const struct {
        const char* what;
        double height;
        int rows;
        const char* reason;
    } refused[] = {
        {"a height that is not a number", std::nan(""), 3, "栏 MasterData1 高 nan 毫米"},
        {"more pages than a report may have", 6, std::numeric_limits<int>::max(), "报表超过 100000 页"},
    };
    for (const auto& c : refused) {
        EndlessRows data(c.rows);
        ReportTemplate t = callListLayout();
        t.band(BandKind::MasterData)->height = c.height;
        Report r;
        r.setLayout(t);
        r.setDataSet(kDataSetName, &data);
        EXPECT_FALSE(r.prepare()) << c.what;
        EXPECT_TRUE(r.error().contains(QString::fromUtf8(c.reason))) << c.what << ": " << r.error().toStdString();
        EXPECT_TRUE(r.prepared().isEmpty()) << c.what;
    }
}

TEST(ReportEngine, APageStopsWithTheErrorInPlaceWhenItsTextsPassTheLimit)
{
    // Rows of 250,000 characters each pass the page's 8 Mi characters at the 34th row.
    TableDataSet data = calls(42);
    ReportTemplate t = callListLayout();
    ReportObject big;
    // Each row gets a text of 250000 'x' followed by its line number. Its size passes 250000,
    // which sets these texts apart from the others.
    big.text = QString(250000, u'x') + QStringLiteral("[Line]");
    // Prepended, so it becomes objects[0] and is the first object drawn in each row. The later
    // block depends on this index.
    t.band(BandKind::MasterData)->objects.prepend(big);
    Report r;
    r.setLayout(t);
    r.setDataSet(kDataSetName, &data);
    ASSERT_TRUE(r.prepare());
    const QList<PlacedItem> items = r.composePage(0);
    qsizetype total = 0;
    for (const PlacedItem& i : items)
        total += i.text.size();
    // 8 << 20 = 8388608 characters, the per-page limit named in the error text.
    EXPECT_LE(total, qsizetype(8) << 20);
    ASSERT_FALSE(items.isEmpty());
    // The error replaces the rest of the page as its last item, instead of the page being dropped.
    EXPECT_EQ(items.last().text, QStringLiteral("[错误：页面的内容超过 8388608 个字符]"));
    // 24 mm is the first row's top and 6 mm is each row's step, so the 34th row's top is 24 + 33 *
    // 6 = 222.
    EXPECT_EQ(items.last().rect.top(), 24 + 33 * 6);  // where the 34th row's first object stands
    QStringList whole;  // the rows before are whole
    for (const PlacedItem& i : items)
        if (i.text.size() > 250000)
            whole << i.text.right(3);
    EXPECT_EQ(whole.size(), 33);
    EXPECT_EQ(whole.last(), QStringLiteral("x33"));

    // The first variable of a name counts, whatever the case.
    t.variables = {{QStringLiteral("Name"), QStringLiteral("'first'")}, {QStringLiteral("NAME"), QStringLiteral("'second'")}};
    // The lowercase "[name]" matches both "Name" and "NAME". Only the one listed first must be
    // used.
    t.band(BandKind::MasterData)->objects[0].text = QStringLiteral("[name]");
    // The same Report is given a new layout and prepared again, so prepare can run more than once.
    r.setLayout(t);
    ASSERT_TRUE(r.prepare());
    const QList<PlacedItem> named = r.composePage(0);
    EXPECT_NE(itemWithText(named, QStringLiteral("first")), nullptr);
    EXPECT_EQ(itemWithText(named, QStringLiteral("second")), nullptr);
}

TEST(ReportEngine, VariablesArriveAsGivenAndMissingFilesKeepTheBuiltIn)
{
    Report r;
    r.setLayout(contactListLayout());
    // A missing file returns Missing and leaves the built-in layout in place, as the next check
    // confirms.
    EXPECT_EQ(r.loadFromFile(QString::fromStdString(testenv::appDir()) + QStringLiteral("/Report/Users.fr3")),
              Report::LoadResult::Missing);
    EXPECT_EQ(r.layout(), contactListLayout());
    const QString condition = QStringLiteral(" Where [User] Like '张%'");
    r.setVariable(QStringLiteral("查询条件"), condition);
    // Variables set through setVariable are taken as literal text. "[Page]" inside the value stays
    // as it is and is not expanded again.
    r.setVariable(QStringLiteral("Added"), QStringLiteral("[Page]"));
    // Assumes the built-in contact list has at least one object in its title band.
    r.layout().band(BandKind::ReportTitle)->objects[0].text = QStringLiteral("[查询条件]|[Added]");
    ASSERT_TRUE(r.prepare());
    EXPECT_TRUE(texts(r.composePage(0)).contains(condition + QStringLiteral("|[Page]")));

    const QString bad = QString::fromStdString(testenv::root()) + QStringLiteral("/bad.fr3");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A cut-off XML file that is not a valid template.
    f.write("<ringreport version=\"1\"><band kind=\"MasterData\"");
    f.close();
    const ReportTemplate before = r.layout();
    EXPECT_EQ(r.loadFromFile(bad), Report::LoadResult::Refused);
    EXPECT_TRUE(r.error().contains(QStringLiteral("不是报表模板")));
    // A refused load must leave the layout exactly as it was before the call.
    EXPECT_EQ(r.layout(), before);
}

TEST(ReportEngine, FindWalksTheTextsPageByPage)
{
    TableDataSet data = calls(100);
    Report r;
    r.setLayout(callListLayout());
    r.setDataSet(kDataSetName, &data);
    ASSERT_TRUE(r.prepare());
    // An item of -1 on page 0 starts the search before the first item of the first page.
    int page = 0, item = -1;
    // The match is a substring match. "用户5" first meets its exact text on page 0, since page 0
    // holds rows 1 to 42.
    ASSERT_TRUE(r.findNext(QStringLiteral("用户5"), page, item));
    EXPECT_EQ(page, 0);
    EXPECT_EQ(r.composePage(page)[item].text, QStringLiteral("用户5"));
    ASSERT_TRUE(r.findNext(QStringLiteral("用户5"), page, item));
    // The next match after "用户5" is "用户50", the first row on page 1 that contains the substring.
    EXPECT_EQ(r.composePage(page)[item].text, QStringLiteral("用户50"));
    EXPECT_EQ(page, 1);
    page = 2;
    item = -1;
    ASSERT_TRUE(r.findNext(QStringLiteral("用户100"), page, item));
    // "用户100" is the last row, so a second search from it finds nothing and returns false instead
    // of wrapping.
    EXPECT_FALSE(r.findNext(QStringLiteral("用户100"), page, item));
}

}  // namespace
