// SPDX-License-Identifier: GPL-3.0-or-later
// The question of a desk saving over memos another desk changed (offscreen).
#include "ringdesk/features/livedesks/ui/feedbackconflict.h"

#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(FeedbackConflictQuestion, EachAnswerStoresWhatItSaysAndShowsTheOtherDesksText)
{
    const CallFeedback mine{QStringLiteral("客户要求退款"), QStringLiteral("明天回电"), QStringLiteral("王"), {}, QStringLiteral("7")};
    // mine and theirs differ in note, recorder and userId. Every case expects mine's userId "7",
    // so no answer takes the other desk's.
    const CallFeedback theirs{QStringLiteral("已派人上门"), {}, QStringLiteral("赵"), {}, QStringLiteral("9")};
    const struct {
        const char* button;  // none: the box closed without a choice
        QString note, recorder, userId;
    } cases[] = {
        {"btnKeepMine", QStringLiteral("客户要求退款"), QStringLiteral("王"), QStringLiteral("7")},
        {"btnTakeTheirs", QStringLiteral("已派人上门"), QStringLiteral("赵"), QStringLiteral("7")},
        {"btnMerge", QStringLiteral("已派人上门\n客户要求退款"), QStringLiteral("王"), QStringLiteral("7")},
        {nullptr, QStringLiteral("已派人上门\n客户要求退款"), QStringLiteral("王"), QStringLiteral("7")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        QString shown;
        // The callback gets the box while it is showing. With no button given, nothing is clicked,
        // and the stored result must equal the merge case: theirs' note, a newline, then mine.
        const CallFeedback stored = askFeedbackConflict(nullptr, mine, theirs, [&](QMessageBox& box) {
            shown = box.text() + u'|' + box.informativeText();
            if (c.button)
                box.findChild<QPushButton*>(QLatin1String(c.button))->click();
        });
        EXPECT_TRUE(shown.contains(QStringLiteral("已被其他坐席修改"))) << shown.toStdString();
        // The question has to show the other desk's note text, not only say that it changed.
        EXPECT_TRUE(shown.contains(QStringLiteral("已派人上门"))) << shown.toStdString();
        EXPECT_EQ(stored.note, c.note);
        EXPECT_EQ(stored.recorder, c.recorder);
        EXPECT_EQ(stored.userId, c.userId);
    }
}

}  // namespace
