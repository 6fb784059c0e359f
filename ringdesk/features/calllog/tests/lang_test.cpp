// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the window: complete for English and Traditional Chinese.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "testdatabase.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

namespace {

// Builds the query window inside the check's callback, on a SQLite test database whose main
// connection is closed and whose ini settings are written first; the check gets the fragment name
// and the window's object name, any message box is answered IDOK, and the presenter is reset
// afterwards.
TEST(TfrmQueryTeleLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_calllog_lang_test")},
                                               {"frmQueryTele"}, [] {
                                                   TdmTele dm;
                                                   TfrmQueryTele window(dm);
                                               });
    SetMessagePresenter({});
}

// Parameterised by a language number; each instance starts that language and then looks over the
// window for text of the other one.
class TfrmQueryTeleScript : public ::testing::TestWithParam<int> {};

TEST_P(TfrmQueryTeleScript, ShowsNoTextOfTheOtherLanguage)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_calllog_lang_test")});
    {
        TdmTele dm;
        TfrmQueryTele window(dm);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    SetMessagePresenter({});
}

// Runs the script check once for each of the two values.
INSTANTIATE_TEST_SUITE_P(Languages, TfrmQueryTeleScript, ::testing::Values(2052, 1033));

}  // namespace
