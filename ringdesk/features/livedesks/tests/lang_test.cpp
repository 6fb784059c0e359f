// The language fragments shipped for the feature's log lines: complete for English and Traditional Chinese.
#include "ringdesk/features/livedesks/ui/livedesksfeature.h"
#include "testing/langfilecheck.h"

#include <gtest/gtest.h>

namespace {

TEST(LiveDesksLanguage, ShippedFilesHoldEveryLogLine)
{
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_livedesks_lang_test")}, {"Messages"}, [] {
        connectionLostText();
        reconnectedText();
    });
}

}  // namespace
