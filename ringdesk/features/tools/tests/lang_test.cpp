// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the add-tool dialog: complete for English and Traditional Chinese.
#include "ringdesk/features/tools/ui/frmaddtools.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <gtest/gtest.h>

namespace {

// The window name passed here is the object name the dialog's constructor sets, "frmAddTools", and
// the dialog is only built inside the callback.
TEST(TfrmAddToolsLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_tools_lang_test")}, {"frmAddTools"},
                                               [] { TfrmAddTools dialog; });
}

class TfrmAddToolsScript : public ::testing::TestWithParam<int> {};

// Each value from INSTANTIATE_TEST_SUITE_P runs this test once; the same number goes to
// startLanguage and to expectNoForeignText, so both use one language.
TEST_P(TfrmAddToolsScript, ShowsNoTextOfTheOtherLanguage)
{
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_tools_lang_test")});
    // Built after startLanguage, so the TTranslateLanguage that the constructor creates last comes
    // into being once the language is set.
    TfrmAddTools dialog;
    scriptcheck::expectNoForeignText(&dialog, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, TfrmAddToolsScript, ::testing::Values(2052, 1033));

}  // namespace
