// The language fragments shipped for the add-tool dialog: complete for English and Traditional Chinese.
#include "ringdesk/features/tools/ui/frmaddtools.h"
#include "testing/langfilecheck.h"

#include <gtest/gtest.h>

namespace {

TEST(TfrmAddToolsLanguage, ShippedFilesHoldEveryTextOfTheWindow)
{
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_tools_lang_test")}, {"frmAddTools"},
                                               [] { TfrmAddTools dialog; });
}

}  // namespace
