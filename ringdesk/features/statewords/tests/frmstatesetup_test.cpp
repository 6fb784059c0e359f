// SPDX-License-Identifier: GPL-3.0-or-later
// The state-word editor on the engine this program was built for (offscreen).
#include "common/inifile.h"
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/features/statewords/statewords.h"
#include "ringdesk/features/statewords/ui/frmstatesetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Kind 2 (Choice) with choice 2 yields the integer 2. Kind 4 (YesNo) gives true for choice 0 and
// false for choice 1. Kind 5 (Date) falls through to the text branch and keeps its value
// unchanged.
TEST(StateWords, EnumerationChoicesAndLocalValues)
{
    EXPECT_EQ(statewords::enumChoices("a;b;c"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(statewords::enumChoices("a;b;"), (QStringList{"a", "b"}));
    EXPECT_EQ(statewords::enumChoices(""), QStringList{});
    EXPECT_EQ(statewords::localValue(2, 2, "x").integer, 2);
    EXPECT_TRUE(statewords::localValue(4, 0, "").boolean);
    EXPECT_FALSE(statewords::localValue(4, 1, "").boolean);
    EXPECT_EQ(statewords::localValue(5, -1, "2024-01-01").text, "2024-01-01");
}

QTableView* gridOf(TfrmStateSetup& w)
{
    // The grid is found by its object name, and the result is null if no child has that name.
    return w.findChild<QTableView*>("DBGrid1");
}

class StateSetupTest : public DeskDataTest {
protected:
    void TearDown() override
    {
        // The form is destroyed first, while m_dm, which it was built on, still exists.
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // Every box, a question too, is answered OK.
    int defaultAnswer(int) const override { return IDOK; }
    // kind is a QVariant, so a null QVariant writes a NULL Kind, the way the client's own settings
    // are stored.
    void addRow(const QString& section, const QString& ident, const QString& value, const QVariant& kind,
                const QString& rem)
    {
        exec("INSERT INTO " + q("State") + " (" + q("Section") + ", " + q("Ident") + ", " + q("Value") +
                 ", " + q("Kind") + ", " + q("Rem") + ") VALUES (?, ?, ?, ?, ?)",
             {section, ident, value, kind, rem});
    }
    QString stored(const QString& section, const QString& ident, const char* column = "Value")
    {
        const SqlDialect& d = m_dm->dialect();
        QSqlQuery q(m_dm->database());
        q.prepare("SELECT " + d.quote(column) + " FROM " + d.quote("State") + " WHERE " + d.quote("Section") +
                  " = ? AND " + d.quote("Ident") + " = ?");
        q.addBindValue(section);
        q.addBindValue(ident);
        q.exec();
        if (!q.next())
            return QStringLiteral("<none>");
        // A NULL reads as an empty text on every engine (PostgreSQL hands an integer NULL as 0).
        return q.value(0).isNull() ? QString() : q.value(0).toString();
    }
    TfrmStateSetup& window()
    {
        // Each call replaces the previous window. The clock is fixed so that the ModiDate stamps
        // can be checked by their date prefix.
        m_window = std::make_unique<TfrmStateSetup>(*m_dm);
        m_window->now = [] { return QDateTime(QDate(2008, 8, 8), QTime(8, 8, 8)); };
        m_window->show();
        return *m_window;
    }
    void select(TfrmStateSetup& w, const QString& ident)
    {
        // This walks the record set until Ident matches, which leaves the record set positioned on
        // that row. If no row matches, the test fails with the missing ident.
        for (int r = 0; r < w.records().recordCount(); ++r) {
            w.records().moveTo(r);
            if (w.records().fieldText("Ident") == ident)
                return;
        }
        FAIL() << ident.toStdString();
    }

    // Another program takes the table away (or gives it back): every statement on it fails.
    void renameState(const char* from, const char* to)
    {
        // Not prepared: the server engine prepares no ALTER TABLE.
        QSqlQuery query(m_dm->database());
        EXPECT_TRUE(query.exec("ALTER TABLE " + q(from) + " RENAME TO " + q(to)))
            << query.lastError().text().toStdString();
    }

    std::unique_ptr<TfrmStateSetup> m_window;
};

TEST_F(StateSetupTest, OpensOnTheSystemSectionAndListsEverySection)
{
    addRow("Other", "x", "1", 1, "");
    TfrmStateSetup& w = window();
    EXPECT_EQ(w.sectionBox()->currentText(), "系统参数");
    // The count must be above zero before any row is added to this section, so the settings
    // section must already hold rows.
    EXPECT_GT(w.records().recordCount(), 0);
    EXPECT_GE(w.sectionBox()->findText("Other"), 0);
    // Changing the section text reloads the records, so only the single "Other" row remains.
    w.sectionBox()->setCurrentText("Other");
    EXPECT_EQ(w.records().recordCount(), 1);
}

TEST_F(StateSetupTest, AnEnumerationOffersItsChoicesAndStoresTheNumber)
{
    // Mode is stored as "1", so "mid" (index 1) starts selected. Choosing index 2 must then store
    // "2". Trail checks that a trailing ';' adds no blank choice.
    addRow("S", "Mode", "1", 2, "low;mid;high");
    addRow("S", "Trail", "0", 2, "a;b;");
    TfrmStateSetup& w = window();
    w.sectionBox()->setCurrentText("S");
    select(w, "Mode");
    EXPECT_EQ(w.valueChoices(), (QStringList{"low", "mid", "high"}));
    EXPECT_EQ(w.selectedChoice(), 1);
    EXPECT_TRUE(w.valueBox()->isHidden());
    EXPECT_FALSE(w.valueGroup()->isEnabled());  // editing starts with the navigator
    w.Navigate(TfrmStateSetup::Edit);
    w.ChooseValue(2);
    w.Navigate(TfrmStateSetup::Post);
    EXPECT_EQ(stored("S", "Mode"), "2");
    EXPECT_TRUE(stored("S", "Mode", "ModiDate").startsWith("2008-08-08"));
    select(w, "Trail");
    EXPECT_EQ(w.valueChoices(), (QStringList{"a", "b"}));
}

TEST_F(StateSetupTest, KindsChangeTheEditorAndYesNoSavesLocally)
{
    // Flag is stored as "否" with kind 4, so its words are the yes and no words, with the stored
    // word as the second.
    addRow("S", "Flag", "否", 4, "");
    TfrmStateSetup& w = window();
    w.sectionBox()->setCurrentText("S");
    EXPECT_EQ(w.valueChoices(), (QStringList{"是", "否"}));
    EXPECT_TRUE(w.saveLocalButton()->isHidden());
    w.Navigate(TfrmStateSetup::Edit);
    EXPECT_FALSE(w.saveLocalButton()->isHidden());
    w.ChooseValue(0);
    // Choice 0 becomes a Boolean true in the settings file under section S and key Flag.
    w.SaveLocalClick();
    EXPECT_TRUE(ReadIniBool("S", "Flag", false));
    // After the switch to a date, Post stores Kind 5 and keeps the yes word chosen earlier as
    // plain text.
    w.ChooseKind(5);  // a date: edited as text
    EXPECT_TRUE(w.valueChoices().isEmpty());
    EXPECT_FALSE(w.valueBox()->isHidden());
    w.Navigate(TfrmStateSetup::Post);
    EXPECT_TRUE(w.saveLocalButton()->isHidden());
    EXPECT_EQ(stored("S", "Flag", "Kind"), "5");
    EXPECT_EQ(stored("S", "Flag"), "是");
}

TEST_F(StateSetupTest, ANewRowInATypedSectionKeepsQuotesLiterally)
{
    // The typed section does not exist yet, so it starts with zero rows. Quotes in the section,
    // the ident and the value must be stored literally.
    TfrmStateSetup& w = window();
    w.sectionBox()->setCurrentText("It's new");
    EXPECT_EQ(w.records().recordCount(), 0);
    w.Navigate(TfrmStateSetup::Insert);
    w.identBox()->setText("O'Key");
    // setText does not emit textEdited, so the signal is emitted by hand to stand in for typing.
    emit w.identBox()->textEdited("O'Key");
    w.valueBox()->setText("a' OR '1'='1");
    emit w.valueBox()->textEdited("a' OR '1'='1");
    w.Navigate(TfrmStateSetup::Post);
    EXPECT_EQ(stored("It's new", "O'Key"), "a' OR '1'='1");
    TfrmStateSetup& again = window();
    again.sectionBox()->setCurrentText("It's new");
    EXPECT_EQ(again.records().recordCount(), 1);
}

TEST_F(StateSetupTest, TypingInsideAValueKeepsTheCursorWhereItIs)
{
    addRow("S", "Name", "1234", 1, "");
    TfrmStateSetup& w = window();
    w.sectionBox()->setCurrentText("S");
    w.Navigate(TfrmStateSetup::Edit);
    QLineEdit* value = w.valueBox();
    value->setFocus();
    // With the cursor at 2 in "1234", typing "ab" must give "12ab34" and leave the cursor at 4
    // rather than at the end.
    value->setCursorPosition(2);
    QTest::keyClicks(value, "ab");
    EXPECT_EQ(value->text(), "12ab34");
    EXPECT_EQ(value->cursorPosition(), 4);
    w.Navigate(TfrmStateSetup::Post);
    EXPECT_EQ(stored("S", "Name"), "12ab34");
}

TEST_F(StateSetupTest, EveryWayOfStoringARowStampsItsChangeDate)
{
    // These are four ways of leaving an edited row. Each must store A's typed value with a stamp
    // and leave B unstamped.
    const struct {
        const char* name;
        std::function<void(TfrmStateSetup&)> leave;
    } ways[] = {
        {"post", [](TfrmStateSetup& w) { w.Navigate(TfrmStateSetup::Post); }},
        {"next", [](TfrmStateSetup& w) { w.Navigate(TfrmStateSetup::Next); }},
        {"insert", [](TfrmStateSetup& w) { w.Navigate(TfrmStateSetup::Insert); }},
        {"grid", [](TfrmStateSetup& w) { gridOf(w)->selectRow(1); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each round starts with only A and B in section S. In ID order, grid row 1 is B, so
        // selecting it leaves A.
        exec("DELETE FROM " + q("State") + " WHERE " + q("Section") + " = 'S'");
        addRow("S", "A", "1", 1, "");
        addRow("S", "B", "2", 1, "");
        TfrmStateSetup& w = window();
        w.sectionBox()->setCurrentText("S");
        select(w, "A");
        w.Navigate(TfrmStateSetup::Edit);
        QTest::keyClicks(w.valueBox(), "x");
        way.leave(w);
        EXPECT_EQ(stored("S", "A"), "1x");
        EXPECT_TRUE(stored("S", "A", "ModiDate").startsWith("2008-08-08"))
            << stored("S", "A", "ModiDate").toStdString();
        // B was inserted without a ModiDate, so it reads as empty unless something stamped it.
        EXPECT_EQ(stored("S", "B", "ModiDate"), "");
        // Storing by any of these ways must not show a message box.
        EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('|').toStdString();
    }
}

// The client's own settings are stored without a kind: the editor offers their values in words.
TEST_F(StateSetupTest, SettingsWithWordsOfferThemAndStoreTheSameValues)
{
    // Each case gives the ident, the stored value, the expected words, the selected index, the
    // index to choose and the value expected after posting.
    const struct {
        const char* ident;
        const char* stored;
        QStringList words;
        int selected;
        int choose;
        const char* storedAfter;
    } cases[] = {
        {"票据打印方式", "1", {"小票打印机", "报表"}, 1, 0, "0"},
        {"票据打印机端口", "6", {"LPT1", "LPT2", "COM1", "COM2", "COM3", "COM4", "其它（打印队列）"}, 6, 2, "2"},
        // a value outside the words stays choosable as it stands
        {"票据打印方式", "2", {"小票打印机", "报表", "2"}, 2, 1, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        exec("DELETE FROM " + q("State"));
        // The Kind is NULL here. No section change is needed because the window opens on the
        // settings section.
        addRow("系统参数", QString::fromUtf8(c.ident), c.stored, QVariant(), "");
        TfrmStateSetup& w = window();
        // In the third case, the stored "2" lies outside the words, so it is appended and selected
        // at index 2. Choosing index 1 then stores "1".
        EXPECT_EQ(w.valueChoices(), c.words);
        EXPECT_EQ(w.selectedChoice(), c.selected);
        EXPECT_TRUE(w.valueBox()->isHidden());
        EXPECT_TRUE(w.restartNoticeShown());
        w.Navigate(TfrmStateSetup::Edit);
        w.ChooseValue(c.choose);
        w.Navigate(TfrmStateSetup::Post);
        EXPECT_EQ(stored("系统参数", QString::fromUtf8(c.ident)), c.storedAfter);
        // Posting must leave Kind NULL, which reads as "".
        EXPECT_EQ(stored("系统参数", QString::fromUtf8(c.ident), "Kind"), "");
    }
}

TEST_F(StateSetupTest, YesNoIsACheckBoxAndTheRestartNoticeShowsForStartSettings)
{
    // A case shows a check box either for kind 4 or for a client setting edited as yes or no. It
    // shows the restart notice only for settings of the settings section that the cases mark as
    // read at start.
    const struct {
        const char* section;
        const char* ident;
        QVariant kind;
        bool checkBox;
        bool notice;
    } cases[] = {
        {"系统参数", "保存来电信息", QVariant(), true, true},
        {"系统参数", "系统关闭时压缩数据库", QVariant(), true, false},  // read at every close
        {"S", "Flag", 4, true, false},
        {"系统参数", "列出最新来电记录数", QVariant(), false, true},
        {"S", "保存来电信息", QVariant(), false, false},  // not the settings section
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        exec("DELETE FROM " + q("State"));
        addRow(c.section, QString::fromUtf8(c.ident), "否", c.kind, "");
        TfrmStateSetup& w = window();
        w.sectionBox()->setCurrentText(QString::fromUtf8(c.section));
        // The check box and the value box are never shown together.
        EXPECT_EQ(!w.yesNoBox()->isHidden(), c.checkBox);
        EXPECT_EQ(w.valueBox()->isHidden(), c.checkBox);
        EXPECT_EQ(w.restartNoticeShown(), c.notice);
        if (!c.checkBox)
            continue;
        // The stored "否" starts the box unchecked. One click posts "是", and a second click posts
        // "否" again.
        EXPECT_FALSE(w.yesNoBox()->isChecked());
        w.Navigate(TfrmStateSetup::Edit);
        w.yesNoBox()->click();
        w.Navigate(TfrmStateSetup::Post);
        EXPECT_EQ(stored(c.section, QString::fromUtf8(c.ident)), "是");
        w.Navigate(TfrmStateSetup::Edit);
        w.yesNoBox()->click();
        w.Navigate(TfrmStateSetup::Post);
        EXPECT_EQ(stored(c.section, QString::fromUtf8(c.ident)), "否");
    }
}

TEST_F(StateSetupTest, RowsThatCannotBeStoredOrDeletedSayWhy)
{
    // Each case gives a step that must fail while the table is renamed, together with the prefix
    // its message must start with.
    const struct {
        const char* name;
        bool edit;  // the row is being edited when the step comes
        std::function<void(TfrmStateSetup&)> step;
        const char* message;
    } cases[] = {
        {"post", true, [](TfrmStateSetup& w) { w.Navigate(TfrmStateSetup::Post); }, "保存失败："},
        {"next", true, [](TfrmStateSetup& w) { w.Navigate(TfrmStateSetup::Next); }, "保存失败："},
        {"grid", true, [](TfrmStateSetup& w) { gridOf(w)->selectRow(1); }, "保存失败："},
        {"delete", false, [](TfrmStateSetup& w) { w.Navigate(TfrmStateSetup::Delete); }, "删除失败："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the S rows are cleared, so each round starts with just A and B.
        exec("DELETE FROM " + q("State") + " WHERE " + q("Section") + " = 'S'");
        addRow("S", "A", "1", 1, "");
        addRow("S", "B", "2", 1, "");
        m_messages.clear();
        TfrmStateSetup& w = window();
        w.sectionBox()->setCurrentText("S");
        select(w, "A");
        if (c.edit) {
            w.Navigate(TfrmStateSetup::Edit);
            QTest::keyClicks(w.valueBox(), "x");
        }
        // The rename happens after the rows are loaded and edited, so only the step itself hits
        // the missing table. The table is renamed back before the checks so that stored() can read
        // it.
        renameState("State", "StateGone");
        c.step(w);
        renameState("StateGone", "State");
        // Exactly one message box must be shown, since the answer of OK to every box could
        // otherwise hide repeats.
        ASSERT_EQ(m_messages.size(), 1);
        EXPECT_TRUE(m_messages[0].startsWith(QString::fromUtf8(c.message))) << m_messages[0].toStdString();
        // The row stays where it was, still holding what was typed.
        EXPECT_EQ(w.records().fieldText("Ident"), "A");
        // The grid's current row must still match the record set's position after the failure.
        EXPECT_EQ(gridOf(w)->currentIndex().row(), w.records().recNo());
        EXPECT_EQ(w.valueBox()->text(), c.edit ? "1x" : "1");
        // The database keeps the old value, while the box keeps "1x" after a failed edit.
        EXPECT_EQ(stored("S", "A"), "1");
    }
}

}  // namespace
