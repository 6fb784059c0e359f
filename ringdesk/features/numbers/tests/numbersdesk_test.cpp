// SPDX-License-Identifier: GPL-3.0-or-later
// How the contacts of a call were found, as the program's main window shows it (offscreen).
#include "deskdatatest.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/numbers/numbermatching.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Each test gets DeskDataTest's database with home area 021 saved before any window exists. The
// window is built lazily on first use, so contacts added first are already in the database when
// matching is installed.
class NumbersDeskTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        // A fatal failure in the base setup stops here before saveRules touches m_dm.
        ASSERT_NO_FATAL_FAILURE(DeskDataTest::SetUp());
        numbers::NumberRules rules;
        rules.areaCode = QStringLiteral("021");
        numbers::saveRules(*m_dm, rules);
    }
    void TearDown() override
    {
        // The window is built on *m_dm, so it is destroyed before the base tear-down runs.
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // Inserts a contact with only a name and Tele1 and returns the key the dialect reports for ID.
    qlonglong addContact(const QString& name, const QString& tele1)
    {
        return exec(m_dm->dialect().insertReturningKey("INSERT INTO " + q("Users") + " (" + q("User") + ", " +
                                                           q("Tele1") + ") VALUES (?, ?)",
                                                       QStringLiteral("ID")),
                    {name, tele1})
            .toLongLong();
    }
    TfrmVeskMain& window()
    {
        if (!m_window) {
            QString error;
            // Matching is installed before the window is built, and the error text is shown if it
            // fails.
            EXPECT_TRUE(numbers::installMatching(*m_dm, {}, &error)) << error.toStdString();
            m_window = std::make_unique<TfrmVeskMain>(*m_dm, m_hooks);
            // The countdown returns its result argument at once and the sound does nothing. The
            // window always reports itself active, so a call runs offscreen without waiting.
            m_window->countdownBox = [](const QString&, const QString&, int, int result) { return result; };
            m_window->playSound = [](const QString&) {};
            m_window->isActiveForm = [] { return true; };
            m_window->show();
        }
        return *m_window;
    }
    void call(const QString& number, int minute)
    {
        // All calls share one date. The minute keeps each call's time distinct.
        window().HandleIncomingCall(number, QDateTime(QDate(2026, 12, 12), QTime(9, minute, 0)));
    }
    QLabel* matchLabel() { return window().findChild<QLabel*>("LabelMatch"); }
    // The name of the row the users record set currently stands on.
    QString shownName() { return window().records().users().fieldText(QStringLiteral("User")); }

    VeskMainHooks m_hooks;
    std::unique_ptr<TfrmVeskMain> m_window;
};

TEST_F(NumbersDeskTest, ThePopSaysHowEachContactMatchedSameNumberFirst)
{
    addContact(QStringLiteral("北京"), QStringLiteral("010-66668888"));
    addContact(QStringLiteral("上海"), QStringLiteral("+86 21 6666 8888"));
    addContact(QStringLiteral("上海分店"), QStringLiteral("021-6666 8888"));
    // Under 021 the caller reads as +862166668888. Both Shanghai contacts hold exactly that
    // number, while the Beijing number only contains the same eight digits.
    call(QStringLiteral("66668888"), 0);  // two contacts of the number: the call stays unlinked

    RecordSet& users = window().records().users();
    ASSERT_EQ(users.recordCount(), 3);
    ASSERT_TRUE(matchLabel());
    const QList<QPair<QString, QString>> expected{{QStringLiteral("上海"), QStringLiteral("同一号码")},
                                                  {QStringLiteral("上海分店"), QStringLiteral("同一号码")},
                                                  {QStringLiteral("北京"), QStringLiteral("号码包含")}};
    // Walks the rows in order; exact matches ("同一号码") must come before a contained one ("号码包含"),
    // and the label follows the current row.
    for (int row = 0; row < expected.size(); ++row) {
        if (row > 0)
            users.next();
        EXPECT_EQ(shownName(), expected.at(row).first) << row;
        EXPECT_TRUE(matchLabel()->isVisible()) << row;
        EXPECT_EQ(matchLabel()->text(), expected.at(row).second) << row;
    }
}

TEST_F(NumbersDeskTest, AContactLinkedToTheCallSaysHowItMatched)
{
    addContact(QStringLiteral("北京"), QStringLiteral("010-66668888"));
    addContact(QStringLiteral("上海"), QStringLiteral("+86 21 6666 8888"));
    addContact(QStringLiteral("两号"), QStringLiteral("55557777/55557778"));

    call(QStringLiteral("66668888"), 0);
    EXPECT_EQ(shownName(), QStringLiteral("上海"));
    EXPECT_TRUE(matchLabel()->isVisible());
    EXPECT_EQ(matchLabel()->text(), QStringLiteral("同一号码"));

    // 55557778 is the second of two numbers in one field split by "/". It matches as contained,
    // not as the same number.
    call(QStringLiteral("55557778"), 1);
    EXPECT_EQ(shownName(), QStringLiteral("两号"));
    EXPECT_TRUE(matchLabel()->isVisible());
    EXPECT_EQ(matchLabel()->text(), QStringLiteral("号码包含"));
}

TEST_F(NumbersDeskTest, ANewContactForAnUnknownCallerShowsNoMatch)
{
    addContact(QStringLiteral("上海"), QStringLiteral("+86 21 6666 8888"));
    call(QStringLiteral("66668888"), 0);
    ASSERT_TRUE(matchLabel()->isVisible());

    // After a matched call, an unknown caller must hide the label rather than keep the previous
    // text.
    call(QStringLiteral("13900001111"), 1);
    EXPECT_FALSE(matchLabel()->isVisible());
}

}  // namespace
