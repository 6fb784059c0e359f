// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the tag window: complete for English and Traditional Chinese.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/tags/ui/frmnumbertags.h"
#include "testdatabase.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

namespace {

// The window is built inside the check, so every text it sets is looked up in the shipped language
// fragments under "frmNumberTags". The SQLite test database has its main connection closed and its
// ini settings written before the window's TdmTele is created.
TEST(TfrmNumberTagsLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    // Every message box answers IDOK at once, so nothing waits for a user. The presenter is reset
    // afterwards so later tests get the default.
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_tags_lang_test")}, {"frmNumberTags"}, [] {
        TdmTele dm;
        TfrmNumberTags window(dm);
    });
    SetMessagePresenter({});
}

class TfrmNumberTagsScript : public ::testing::TestWithParam<int> {};

// Runs once per language ID. It starts that language with the tag fragments and checks that the
// window shows no text belonging to the other language.
TEST_P(TfrmNumberTagsScript, ShowsNoTextOfTheOtherLanguage)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_tags_lang_test")});
    {
        TdmTele dm;
        TfrmNumberTags window(dm);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    SetMessagePresenter({});
}

// 2052 and 1033 are the two languages checked against each other.
INSTANTIATE_TEST_SUITE_P(Languages, TfrmNumberTagsScript, ::testing::Values(2052, 1033));

}  // namespace
