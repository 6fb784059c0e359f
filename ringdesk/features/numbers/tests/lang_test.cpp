// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the window: complete for English and Traditional Chinese.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/numbers/ui/frmnumberrules.h"
#include "testdatabase.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

namespace {

// Builds the window on a fresh SQLite database with ini settings written. Every message box is
// answered with OK so that none waits for input. The test then checks that the shipped language
// files hold each text the window shows.
TEST(TfrmNumberRulesLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_numbers_lang_test")},
                                               {"frmNumberRules"}, [] {
                                                   TdmTele dm;
                                                   TfrmNumberRules window(dm);
                                               });
    // The presenter is reset so that later tests get the default behaviour again.
    SetMessagePresenter({});
}

class TfrmNumberRulesScript : public ::testing::TestWithParam<int> {};

// Starts the language given by the parameter, then checks that the window shows no text in the
// script of the other language.
TEST_P(TfrmNumberRulesScript, ShowsNoTextOfTheOtherLanguage)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_numbers_lang_test")});
    {
        TdmTele dm;
        TfrmNumberRules window(dm);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    SetMessagePresenter({});
}

// The script test runs once for each of the two language ids listed.
INSTANTIATE_TEST_SUITE_P(Languages, TfrmNumberRulesScript, ::testing::Values(2052, 1033));

}  // namespace
