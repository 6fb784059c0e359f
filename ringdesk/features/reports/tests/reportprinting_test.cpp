// SPDX-License-Identifier: GPL-3.0-or-later
// Printing on the system's default printer ("预设") through a private CUPS server: the pages arrive.
#include "pdfwords.h"
#include "privatecupsd.h"
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/ui/reportprinting.h"
#include "testing/testenvironment.h"

#include <QFile>
#include <QPrinterInfo>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Starts a private CUPS server whose queue must be the default printer, prepares the contact list
// layout over 50 generated rows and prints it with printToDefaultPrinter. The first job the server
// receives is saved under the test root and read back with readPdfWords. The test then checks that
// there are two pages, that the page is 210 mm wide, and that the second page holds the last row
// but not the title. Without a cupsd binary the test is skipped rather than failed.
TEST(ReportPrinting, TheDefaultPrinterReceivesEveryPage)
{
    PrivateCupsd cupsd;
    if (!cupsd.available())
        GTEST_SKIP() << "cupsd is not installed";
    ASSERT_TRUE(cupsd.ok()) << cupsd.error().toStdString();
    // If another queue were the default, the job would go there and waitForJobs below would time
    // out.
    ASSERT_EQ(QPrinterInfo::defaultPrinterName(), cupsd.queue());

    TableDataSet data(
        {QStringLiteral("User"), QStringLiteral("Tele1"), QStringLiteral("Rema"), QStringLiteral("Grp")});
    // Fifty rows are what pushes the list onto a second page, which the page-count assertion of 2
    // depends on.
    for (int i = 1; i <= 50; ++i)
        data.appendRow(
            {QStringLiteral("联系人%1").arg(i), QStringLiteral("555-%1").arg(i), QString(), QString()});
    Report r;
    r.setLayout(contactListLayout());
    r.setDataSet(kDataSetName, &data);
    ASSERT_TRUE(r.prepare());
    QString error;
    ASSERT_TRUE(printToDefaultPrinter(r, &error)) << error.toStdString();

    // Waits up to 60000 ms for one job before jobs() is read, so first() is not taken from an
    // empty list.
    ASSERT_TRUE(cupsd.printer().waitForJobs(1, 60000));
    const QByteArray job = cupsd.printer().jobs().first();
    ASSERT_TRUE(job.startsWith("%PDF")) << job.left(40).toStdString();
    // readPdfWords takes a file name, so the received job bytes are written to a file first.
    const QString file = QString::fromStdString(testenv::root()) + QStringLiteral("/job.pdf");
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(job);
    out.close();
    QList<PdfPage> pages;
    ASSERT_TRUE(readPdfWords(file, pages, error)) << error.toStdString();
    ASSERT_EQ(pages.size(), 2);
    // The width is in points: 210 mm times kPointsPerMm, allowed to differ by one point.
    EXPECT_NEAR(pages[0].width, 210 * kPointsPerMm, 1);
    QStringList words;
    for (const PdfWord& w : pages[1].words)
        words << w.text;
    EXPECT_TRUE(words.contains(QStringLiteral("联系人50")));
    EXPECT_FALSE(words.contains(QStringLiteral("通讯录")));  // the title opens the first page only
}

}  // namespace
