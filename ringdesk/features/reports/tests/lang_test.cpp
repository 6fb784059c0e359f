// The language fragments shipped for the report windows: complete for English and Traditional Chinese.
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/ui/frmreportdesigner.h"
#include "ringdesk/features/reports/ui/frmreportpreview.h"
#include "ringdesk/features/reports/ui/frmpagesetup.h"
#include "testing/langfilecheck.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
