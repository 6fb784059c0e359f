// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments shipped for the feature's log lines: complete for English and Traditional Chinese.
#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/features/livedesks/ui/contactconflict.h"
#include "ringdesk/features/livedesks/ui/feedbackconflict.h"
#include "ringdesk/features/livedesks/ui/livedesksfeature.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <QMessageBox>

#include <gtest/gtest.h>

namespace {

// Every contact field differs, so the question shows each field's caption.
ContactFields everyField(const QString& value)
{
    // Sets every editable contact field to the same value. Calling this with two different values
    // gives a pair where every field differs.
    ContactFields fields;
    for (const QString& f : contactcolumns::editableFields())
        fields.insert(f, value);
    return fields;
}

TEST(LiveDesksLanguage, ShippedFilesHoldEveryLogLine)
{
    // The lambda calls each function that produces feature text, so every text is looked up in the
    // shipped files. The box callbacks answer nothing.
    langcheck::expectShippedFilesHoldEveryText({QStringLiteral("ringdesk_livedesks_lang_test")}, {"Messages"}, [] {
        connectionLostText();
        reconnectedText();
        askFeedbackConflict(nullptr, {}, {}, [](QMessageBox&) {});
        askContactConflict(nullptr, everyField(QStringLiteral("1")), everyField(QStringLiteral("2")),
                           [](QMessageBox&) {});
        // One call, 1, worked by two operators, so the text that lists several names is produced
        // too.
        callWorkerTexts({{1, {QStringLiteral("A"), QStringLiteral("B")}}});
    });
}

// The parameter is the language id passed to scriptcheck::startLanguage.
class FeedbackConflictScript : public ::testing::TestWithParam<int> {};

TEST_P(FeedbackConflictScript, ShowsNoTextOfTheOtherLanguage)
{
    scriptcheck::startLanguage(GetParam(), {QStringLiteral("ringdesk_livedesks_lang_test")});
    // Each box is checked while it is showing, after the language has been started.
    askFeedbackConflict(nullptr, {}, {}, [&](QMessageBox& box) { scriptcheck::expectNoForeignText(&box, GetParam()); });
    askContactConflict(nullptr, everyField(QStringLiteral("1")), everyField(QStringLiteral("2")),
                       [&](QMessageBox& box) { scriptcheck::expectNoForeignText(&box, GetParam()); });
}

// The suite runs once for each of these two language ids.
INSTANTIATE_TEST_SUITE_P(Languages, FeedbackConflictScript, ::testing::Values(2052, 1033));

}  // namespace
