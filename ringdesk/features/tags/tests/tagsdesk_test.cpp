// SPDX-License-Identifier: GPL-3.0-or-later
// Tagged calls in the program's main window, with the tags feature installed as the program does.
#include "deskdatatest.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/numbers/numbermatching.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/features/tags/callclassifier.h"
#include "ringdesk/features/tags/tagstore.h"
#include "ringdesk/features/tags/ui/tagsfeature.h"
#include "testing/testenvironment.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Each test starts with two tags, a blocked "400*" prefix and one VIP number, and an empty
// notify.wav in the application folder.
class TagsDeskTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        tags::TagStore store(m_dm->connectionName(), m_dm->dialect());
        ASSERT_TRUE(store.ensureTable());
        ASSERT_TRUE(store.put({"400*", "推销", "blocked"}));
        ASSERT_TRUE(store.put({"13800138000", "王总", "vip"}));
        QFile wav(QString::fromStdString(testenv::appDir()) + QStringLiteral("/notify.wav"));
        ASSERT_TRUE(wav.open(QIODevice::WriteOnly));
    }
    // The window holds a reference to the data module, so it is destroyed before the base class
    // tears the data down.
    void TearDown() override
    {
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // The window is built on first use. The feature is installed into m_hooks before the window is
    // constructed with those hooks. The countdown returns its given result, sounds are recorded by
    // path rather than played, and the window always counts as active.
    TfrmVeskMain& window()
    {
        if (!m_window) {
            // The feature object ends with this block. install() copies askLabel and shares the
            // classifier into the hooks, so the hooks keep working after it is gone.
            TagsFeature feature;
            feature.askLabel = [this](QString& text, const QString&, const QString&, QWidget*) {
                return nextInput(text);
            };
            DeskFeatureContext context{m_hooks, m_query, m_book, *m_dm, mainWindowAccess()};
            feature.install(context);
            m_window = std::make_unique<TfrmVeskMain>(*m_dm, m_hooks);
            m_window->countdownBox = [](const QString&, const QString&, int, int result) { return result; };
            m_window->playSound = [this](const QString& path) { m_sounds << path; };
            m_window->isActiveForm = [] { return true; };
            m_window->show();
        }
        return *m_window;
    }
    void call(const QString& number, int minute)
    {
        // Each call falls on the same day, and the minute keeps the calls' times apart.
        window().HandleIncomingCall(number, QDateTime(QDate(2026, 12, 12), QTime(9, minute, 0)));
    }
    QString shownNumber() { return window().findChild<QLabel*>("Panel1")->text(); }
    QLabel* tagLabel() { return window().findChild<QLabel*>("LabelTag"); }
    int loggedCalls(const QString& number)
    {
        // Counts the logged rows for exactly this number, so a blocked call can be shown as logged
        // even though nothing pops.
        return exec("SELECT COUNT(*) FROM " + q("Logs") + " WHERE " + q("Tele") + " = ?", {number}).toInt();
    }

    VeskMainHooks m_hooks;
    CallQueryHooks m_query;
    ContactBookHooks m_book;
    std::unique_ptr<TfrmVeskMain> m_window;
    QStringList m_sounds;
};

TEST_F(TagsDeskTest, ABlockedCallIsLoggedButPopsAndSoundsNothing)
{
    // The first, untagged call sounds once. That sets the baseline that the blocked call must not
    // raise.
    call("88886666", 0);
    ASSERT_EQ(m_sounds.size(), 1);
    window().hide();

    call("4001234567", 1);

    EXPECT_EQ(loggedCalls("4001234567"), 1);
    EXPECT_FALSE(window().isVisible());
    // The panel still shows the previous caller, because a quiet blocked call does not replace the
    // display.
    EXPECT_EQ(shownNumber(), "88886666");
    EXPECT_EQ(m_sounds.size(), 1);
}

TEST_F(TagsDeskTest, WithQuietBlockingOffABlockedCallPopsWithItsLabelInRed)
{
    // With the setting false, a blocked call rings and pops like any other, and only the red label
    // marks it.
    m_dm->WriteStateBool(tags::kSettingsSection, tags::kQuietBlockedIdent, false);
    window().hide();

    call("4001234567", 1);

    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(shownNumber(), "4001234567");
    EXPECT_EQ(m_sounds.size(), 1);
    ASSERT_TRUE(tagLabel());
    EXPECT_TRUE(tagLabel()->isVisible());
    EXPECT_EQ(tagLabel()->text(), "推销");
    EXPECT_TRUE(tagLabel()->styleSheet().contains("red"));
}

TEST_F(TagsDeskTest, ATaggedCallerShowsItsLabelAndAnUntaggedOneNone)
{
    call("13800138000", 1);
    ASSERT_TRUE(tagLabel());
    EXPECT_EQ(tagLabel()->text(), "王总");
    EXPECT_TRUE(tagLabel()->isVisible());
    EXPECT_FALSE(tagLabel()->styleSheet().contains("red"));

    call("88886666", 2);
    EXPECT_FALSE(tagLabel()->isVisible());

    // The same line with a trunk 0, as a call from another city delivers it.
    call("013800138000", 3);
    EXPECT_EQ(tagLabel()->text(), "王总");
    EXPECT_TRUE(tagLabel()->isVisible());
}

TEST_F(TagsDeskTest, NumberRulesSavedAfterTheFirstCallReachTheTagsAtTheNextOne)
{
    // The area code 021 is saved before the classifier exists. Under it, "66668888" and
    // "02166668888" are one number.
    numbers::NumberRules rules = numbers::loadRules(*m_dm);
    rules.areaCode = QStringLiteral("021");
    numbers::saveRules(*m_dm, rules);
    tags::TagStore store(m_dm->connectionName(), m_dm->dialect());
    ASSERT_TRUE(store.put({"66668888", "老王", "vip"}));
    tags::CallClassifier classifier(*m_dm);
    EXPECT_EQ(classifier.classify("02166668888").label, "老王");

    // After the rules change, the next classify rebuilds the matcher. "66668888" then reads as a
    // 010 number, so the 021 spelling loses the tag and "01066668888" gains it.
    rules.areaCode = QStringLiteral("010");  // the local number now lies in Beijing
    numbers::saveRules(*m_dm, rules);

    EXPECT_EQ(classifier.classify("02166668888").label, "");
    EXPECT_EQ(classifier.classify("01066668888").label, "老王");
}

TEST_F(TagsDeskTest, OneClickTagsTheCallerOnDisplay)
{
    call("02155551234", 1);
    auto* tag = window().findChild<QAction*>("ATagCaller");
    ASSERT_TRUE(tag);
    EXPECT_TRUE(window().findChild<QToolBar*>("ToolBar1")->actions().contains(tag));
    EXPECT_TRUE(window().findChild<QMenu*>("MManage")->actions().contains(window().findChild<QAction*>("ATagList")));

    // The typed label "骚扰" is the office's word for blocked, so the new row's kind becomes
    // kBlocked. Its pattern is the number on display, exactly as shown.
    m_inputs = {"骚扰"};
    tag->trigger();

    tags::TagStore store(m_dm->connectionName(), m_dm->dialect());
    const QList<tags::NumberTag> rows = store.load();
    // The fixture's two rows plus the one the command added.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.last().pattern, "02155551234");
    EXPECT_EQ(rows.last().kind, tags::kBlocked);
    // The next call of the number is quiet.
    window().hide();
    call("02155551234", 2);
    EXPECT_FALSE(window().isVisible());
    EXPECT_EQ(loggedCalls("02155551234"), 2);
}

TEST_F(TagsDeskTest, ACancelledOneClickTagsNothing)
{
    call("02155551234", 1);
    window().findChild<QAction*>("ATagCaller")->trigger();  // no input: cancelled
    // Still the fixture's two rows: an empty input ends the command before anything is stored.
    EXPECT_EQ(tags::TagStore(m_dm->connectionName(), m_dm->dialect()).load().size(), 2);
}

TEST_F(TagsDeskTest, AnUnhandledVipCallHeadsTheCallListUntilHandled)
{
    call("13800138000", 1);
    // The VIP call's ID is kept so it can be marked handled later.
    const QString vipId = window().records().currentCallId;
    call("88886666", 2);
    call("5551234", 3);

    // The newest call is the one on display; the VIP call heads the list above it.
    EXPECT_EQ(shownNumber(), "5551234");
    RecordSet& list = window().records().teleLogs();
    // Reads the Tele column of every row, top to bottom.
    const auto listed = [&] {
        QStringList numbers;
        for (int r = 0; r < list.recordCount(); ++r)
            numbers << RecordSet::textOf(list.value(r, list.fieldIndex("Tele")));
        return numbers;
    };
    // The VIP call is on top. The other two follow newest first.
    EXPECT_EQ(listed(), (QStringList{"13800138000", "5551234", "88886666"}));
    // The current record stays on the call on display, not on the top row.
    EXPECT_EQ(list.fieldText("Tele"), "5551234");

    QString error;
    ASSERT_TRUE(window().records().setHandled(vipId, true, &error)) << error.toStdString();
    window().refreshCallList();
    // Once handled and refreshed, the VIP call no longer appears, and the other two keep their
    // order.
    EXPECT_EQ(listed(), (QStringList{"5551234", "88886666"}));
}

}  // namespace
