// SPDX-License-Identifier: GPL-3.0-or-later
// The call list written to PDF from a database query, its rows read forward in one pass: every row
// of the condition in the query's order, each on its own line, the footer's row the page's last.
#include "pdfwords.h"
#include "ringdesk/core/pagedquery.h"
#include "ringdesk/core/sqldialect.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/reportexpression.h"
#include "ringdesk/features/reports/reportpainter.h"
#include "testing/testenvironment.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace report;

namespace {

TEST(PagedReportPdf, EveryRowOfTheConditionInTheQueryOrder)
{
    const QString root = QString::fromStdString(testenv::root());
    {
        // The connection is registered under a name, and PagedQuery reaches the database through
        // that name. The QSqlQuery is destroyed when the block closes.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pagedreport"));
        db.setDatabaseName(root + QStringLiteral("/calls.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(
            q.exec(QStringLiteral("CREATE TABLE Calls (ID INTEGER PRIMARY KEY, Tele TEXT, [User] TEXT, "
                                  "Tele1 TEXT, Rema TEXT, CTime TEXT)")));
        // 300 calls, every third one a call back; times run backwards against the key.
        ASSERT_TRUE(q.exec(QStringLiteral(
            "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < 300) "
            "INSERT INTO Calls (Tele, [User], Tele1, Rema, CTime) SELECT '139' || printf('%08d', i), 'C' || "
            "i, "
            "'010', CASE WHEN i % 3 = 0 THEN 'back' ELSE '' END, "
            "datetime('2026-01-01 08:00:00', '-' || i || ' minutes') FROM s")))
            << q.lastError().text().toStdString();
    }
    // Only i divisible by 3 carries 'back', which gives 100 rows. CTime falls one minute per i, so
    // newest-first order lists them by rising i: 13900000000, 13900000003, and so on.
    QStringList expected;
    for (int i = 0; i < 300; i += 3)
        expected << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));  // newest first

    PagedQuery query(QStringLiteral("pagedreport"), dialectFor(SqlEngine::Sqlite));
    query.setSource(QStringLiteral("Calls"));
    query.setCondition({QStringLiteral("Rema = :rema"), {{QStringLiteral(":rema"), QStringLiteral("back")}}});
    query.setOrder(QStringLiteral("CTime"), PagedQuery::Order::Descending);
    ASSERT_TRUE(query.open()) << query.lastError().toStdString();
    // Reads the opened query as the report's data set.
    PagedQueryDataSet data(query);
    ReportTemplate layout = callListLayout();
    // The footer shows the number of the page's last row.
    ReportObject last;
    last.name = QStringLiteral("MemoLast");
    last.rect = QRectF(0, 0, 40, 6);
    // fieldReference builds the bracketed field, so each footer prints "last=" followed by a Tele
    // value.
    last.text = QStringLiteral("last=[") + fieldReference(kDataSetName, QStringLiteral("Tele")) + u']';
    layout.band(BandKind::PageFooter)->objects << last;
    Report r;
    r.setLayout(layout);
    r.setDataSet(kDataSetName, &data);
    ASSERT_TRUE(r.prepare()) << r.error().toStdString();
    // The 100 rows need more than two pages of the call-list layout, as in the preview test, where
    // pages hold 42 and 44 rows.
    ASSERT_GE(r.prepared().pageCount(), 3);
    const QString pdf = root + QStringLiteral("/paged.pdf");
    QString error;
    ASSERT_TRUE(writePdf(r, pdf, &error)) << error.toStdString();

    QList<PdfPage> pages;
    ASSERT_TRUE(readPdfWords(pdf, pages, error)) << error.toStdString();
    ASSERT_EQ(pages.size(), r.prepared().pageCount());
    // Matches only the eleven-character caller numbers, so titles, headers and the footer are not
    // counted as rows.
    const QRegularExpression caller(QStringLiteral("^139\\d{8}$"));
    QStringList printed;
    for (const PdfPage& page : pages) {
        QList<PdfWord> rows;
        QString footer;
        for (const PdfWord& w : page.words) {
            if (caller.match(w.text).hasMatch())
                rows << w;
            else if (w.text.startsWith(QLatin1String("last=")))
                footer = w.text.mid(5);
        }
        // Sorting by top edge puts the rows in printed order; the order in which pdftotext lists
        // words is not relied on.
        std::sort(rows.begin(), rows.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.yMin < b.yMin; });
        for (const PdfWord& w : rows)
            printed << w.text;
        ASSERT_FALSE(rows.isEmpty());
        // The footer must show the number of the last row printed on its own page.
        EXPECT_EQ(footer, rows.last().text);
    }
    // Joined page by page, the rows must match the expected list exactly, so any missing, repeated
    // or reordered row fails here.
    EXPECT_EQ(printed, expected);
    QSqlDatabase::database(QStringLiteral("pagedreport")).close();
}

}  // namespace
