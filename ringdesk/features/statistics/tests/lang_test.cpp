// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the statistics window: complete for English and Traditional Chinese.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/statistics/ui/frmcallstatistics.h"
#include "testdatabase.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

namespace {

// Building the window and choosing this month runs refresh, so the summary, chart and tab texts
// are requested along with the widget texts, under the sections "frmCallStatistics" and
// "Messages".
TEST(TfrmCallStatisticsLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    // The test stops at once if the SQLite test database cannot be created. Its main connection is
    // then closed and its settings are written out before the data module is built.
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    // Every message box is answered with OK at once, so no dialog can halt the test. The empty
    // presenter at the end undoes this for later tests.
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    TdmTele dm;  // its own texts belong to the program's files
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_statistics_lang_test")},
                                               {"frmCallStatistics", "Messages"}, [&dm] {
                                                   TfrmCallStatistics window(dm);
                                                   window.setRange(StatisticsRange::ThisMonth);
                                               });
    SetMessagePresenter({});
}

// The parameter is a language identifier handed to both scriptcheck calls.
class TfrmCallStatisticsScript : public ::testing::TestWithParam<int> {};

TEST_P(TfrmCallStatisticsScript, ShowsNoTextOfTheOtherLanguage)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_statistics_lang_test")});
    {
        TdmTele dm;
        TfrmCallStatistics window(dm);
        window.setRange(StatisticsRange::ThisMonth);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    SetMessagePresenter({});
}

// The test runs once for each of these two language identifiers.
INSTANTIATE_TEST_SUITE_P(Languages, TfrmCallStatisticsScript, ::testing::Values(2052, 1033));

}  // namespace
