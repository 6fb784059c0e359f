// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the report windows: complete for English and Traditional Chinese.
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/ui/frmreportdesigner.h"
#include "ringdesk/features/reports/ui/frmreportpreview.h"
#include "ringdesk/features/reports/ui/frmpagesetup.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {

// The lambda prepares a report and builds the three windows on it; the check holds their texts
// against the shipped language files for the named sections.
TEST(ReportWindowsLanguage, ShippedFilesHoldEveryTextOfTheWindows)
{
    langcheck::expectShippedFilesHoldEveryText(
        {QStringLiteral("ringdesk_reports_lang_test")},
        {"frmReportPreview", "frmReportDesigner", "frmPageSetup", "Messages"}, [] {
            report::Report r;
            r.setLayout(report::callListLayout());
            r.prepare();
            TfrmReportPreview preview(r);
            TfrmReportDesigner designer(r, {});
            TfrmPageSetup setup(r.layout().page);
        });
}

// Parameterised by a language code; each of its tests runs once per value listed at the end of the
// file.
class ReportWindowsScript : public ::testing::TestWithParam<int> {};

TEST_P(ReportWindowsScript, ShowNoTextOfTheOtherLanguage)
{
    // The language is started before any window is built, so the windows take their texts from it.
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_reports_lang_test")});
    report::Report r;
    r.setLayout(report::callListLayout());
    r.prepare();
    {
        // Each window lives in its own block, so it is destroyed before the next one is checked.
        TfrmReportPreview window(r);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    {
        TfrmReportDesigner window(r, {});
        // The data set's name is the identifier that templates store.
        scriptcheck::expectNoForeignText(&window, GetParam(), {QStringLiteral("cbDataSet")});
    }
    {
        TfrmPageSetup window(r.layout().page);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
}

TEST_P(ReportWindowsScript, BuiltInLayoutsTitleTheirColumnsInTheLanguage)
{
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_reports_lang_test")});
    // Fields and variables in brackets are filled in when the report runs.
    static const QRegularExpression expression(QStringLiteral("\\[[^\\]]*\\]"));
    // Only the fixed text of each object is checked, with every bracketed reference cut out, e.g.
    // "last=[x]" is checked as "last=".
    for (const report::ReportTemplate& layout : {report::callListLayout(), report::contactListLayout()}) {
        for (const report::ReportBand& band : layout.bands) {
            for (const report::ReportObject& o : band.objects)
                EXPECT_FALSE(scriptcheck::isForeign(QString(o.text).remove(expression), GetParam()))
                    << qPrintable(o.name) << " " << qPrintable(o.text);
        }
    }
}

// Every test of the suite runs for both codes.
INSTANTIATE_TEST_SUITE_P(Languages, ReportWindowsScript, ::testing::Values(2052, 1033));

}  // namespace
