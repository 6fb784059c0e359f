// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the notifications: complete for English and Traditional Chinese.
#include "ringdesk/features/notifications/ui/noticetexts.h"
#include "testing/langfilecheck.h"

#include <gtest/gtest.h>

namespace {

TEST(NotificationsLanguage, ShippedFilesHoldEveryText)
{
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_notifications_lang_test")}, {"Messages"}, [] {
        translatedNoticeTexts();
        unhandledToolTip(QStringLiteral("ringdesk"), 2);
    });
}

}  // namespace
