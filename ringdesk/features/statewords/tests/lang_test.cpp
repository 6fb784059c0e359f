// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the window: complete for English and Traditional Chinese.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/statewords/ui/frmstatesetup.h"
#include "testdatabase.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

namespace {

// Checks the translations of the state-setup window. One test builds the window with the shipped
// language files and expects them to hold every text it shows. A parameterized test starts each of
// two languages and expects the window to show no text of the other. Both tests set up a SQLite
// test database and its ini settings first. They also swap in a message presenter that answers
// IDOK, so no box waits for a user, and restore the presenter at the end.
TEST(TfrmStateSetupLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    // The check is handed a function that builds the window with its own data module, so it can
    // look at the window's texts.
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_statewords_lang_test")},
                                               {"frmStateSetup"}, [] {
                                                   TdmTele dm;
                                                   TfrmStateSetup window(dm);
                                               });
    SetMessagePresenter({});
}

class TfrmStateSetupScript : public ::testing::TestWithParam<int> {};

TEST_P(TfrmStateSetupScript, ShowsNoTextOfTheOtherLanguage)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_statewords_lang_test")});
    {
        TdmTele dm;
        TfrmStateSetup window(dm);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    SetMessagePresenter({});
}

// Each value runs the test once and is passed both to startLanguage and to expectNoForeignText.
INSTANTIATE_TEST_SUITE_P(Languages, TfrmStateSetupScript, ::testing::Values(2052, 1033));

}  // namespace
