// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the window: complete for English and Traditional Chinese.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "testdatabase.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

namespace {

// Builds the window against a SQLite test database and checks that the shipped language files
// under the given name hold every text the window named frmUserSetup shows.
TEST(TfrmUserSetupLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    // The main connection is closed and the ini settings are written before any data module is
    // made, so the window's own data module starts from these settings.
    db.closeMain();
    db.writeIniSettings();
    // Every message box raised while the window is built answers IDOK at once, so none of them can
    // block the test.
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_contacts_lang_test")},
                                               {"frmUserSetup"}, [] {
                                                   TdmTele dm;
                                                   TfrmUserSetup window(dm);
                                               });
    // Clears the presenter so that later tests get ordinary message boxes again.
    SetMessagePresenter({});
}

class TfrmUserSetupScript : public ::testing::TestWithParam<int> {};

TEST_P(TfrmUserSetupScript, ShowsNoTextOfTheOtherLanguage)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    // The language is started before the window is built, so its texts are translated as it is
    // constructed.
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_contacts_lang_test")});
    {
        TdmTele dm;
        TfrmUserSetup window(dm);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    SetMessagePresenter({});
}

// Each of the two values runs the script check once, with that value as the language.
INSTANTIATE_TEST_SUITE_P(Languages, TfrmUserSetupScript, ::testing::Values(2052, 1033));

}  // namespace
