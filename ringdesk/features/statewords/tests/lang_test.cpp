// The language fragments shipped for the window: complete for English and Traditional Chinese.
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/statewords/ui/frmstatesetup.h"
#include "testdatabase.h"
#include "testing/langfilecheck.h"

#include <gtest/gtest.h>

namespace {

TEST(TfrmStateSetupLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_statewords_lang_test")},
                                               {"frmStateSetup"}, [] {
                                                   TdmTele dm;
                                                   TfrmStateSetup window(dm);
                                               });
    SetMessagePresenter({});
}

}  // namespace
