// SPDX-License-Identifier: GPL-3.0-or-later
// The common-phrases picker on the engine this program was built for (offscreen).
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "platform/paths.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/phrases/ui/frmcommonword.h"

#include <QAction>
#include <QFile>
#include <QSqlQuery>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Each test writes rows directly, opens the picker through window(), and scripts the dialogs
// through m_inputs and m_answers.
class CommonWordTest : public DeskDataTest {
protected:
    void TearDown() override
    {
        // The window is released before the base fixture's teardown runs, since its store uses the
        // fixture's connection.
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // Yes to whatever the test has not scripted.
    int defaultAnswer(int) const override { return IDYES; }
    // Writes rows with plain SQL rather than PhraseStore, so that reading is checked against rows
    // written independently.
    void addPhrase(const QString& category, const QString& phrase)
    {
        exec("INSERT INTO " + q("State") + " (" + q("Section") + ", " + q("Ident") + ", " + q("Value") +
                 ") VALUES ('常用文字', ?, ?)",
             {category, phrase});
    }
    // Returns -1 when the count query yields no row, so a failed query cannot pass for zero.
    int phraseRows()
    {
        QSqlQuery q(m_dm->database());
        q.exec("SELECT COUNT(*) FROM " + m_dm->dialect().quote("State") + " WHERE " +
               m_dm->dialect().quote("Section") + " = '常用文字'");
        return q.next() ? q.value(0).toInt() : -1;
    }
    // Every call builds a fresh window that loads from the database; replacing m_window destroys
    // the previous one.
    TfrmCommonWord& window()
    {
        m_window = std::make_unique<TfrmCommonWord>(*m_dm);
        // Input prompts take the next scripted text instead of showing a dialog.
        m_window->inputText = [this](QString& text, const QString&, const QString&) {
            return nextInput(text);
        };
        m_window->show();
        return *m_window;
    }
    QStringList enabled(TfrmCommonWord& w)
    {
        // Availability is computed only in updateMenu(), so it must run before the actions are
        // read.
        w.updateMenu();
        QStringList on;
        for (const char* name : {"miAddPhrase", "miDeletePhrase", "miAddCategory", "miDeleteCategory"})
            if (w.action(name)->isEnabled())
                on << name;
        return on;
    }

    std::unique_ptr<TfrmCommonWord> m_window;
};

TEST_F(CommonWordTest, TreeGroupsPhrasesAndTheMenuFollowsTheSelection)
{
    // Rows are inserted as Prefix, Area, Prefix; the tree must still show Area first and Prefix
    // holding both phrases.
    addPhrase("Prefix", "0");
    addPhrase("Area", "010");
    addPhrase("Prefix", "17951");
    TfrmCommonWord& w = window();
    ASSERT_EQ(w.tree()->topLevelItemCount(), 2);
    QTreeWidgetItem* prefix = w.tree()->topLevelItem(1);
    EXPECT_EQ(prefix->text(0), "Prefix");
    EXPECT_EQ(prefix->childCount(), 2);

    w.tree()->setCurrentItem(nullptr);
    EXPECT_EQ(enabled(w), QStringList{"miAddCategory"});
    w.tree()->setCurrentItem(prefix);
    EXPECT_EQ(enabled(w), (QStringList{"miAddPhrase", "miAddCategory", "miDeleteCategory"}));
    w.OkClick();  // a category is no answer
    EXPECT_TRUE(w.isVisible());
    w.tree()->setCurrentItem(prefix->child(1));
    EXPECT_EQ(enabled(w), (QStringList{"miAddPhrase", "miDeletePhrase", "miAddCategory"}));
    // With a phrase selected, OK accepts the dialog and returns that phrase's text.
    w.OkClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.selectedPhrase(), "17951");
}

TEST_F(CommonWordTest, EmptySectionOffersOnlyANewCategory)
{
    TfrmCommonWord& w = window();
    EXPECT_EQ(w.tree()->topLevelItemCount(), 0);
    EXPECT_EQ(enabled(w), QStringList{"miAddCategory"});
}

TEST_F(CommonWordTest, QuotesAreStoredAndShownLiterally)
{
    TfrmCommonWord& w = window();
    // Consumed in order: the first answers AddCategory's prompt, the second AddPhrase's.
    m_inputs = {"O'Brien's", "it's 50% off_'); DROP TABLE State; --"};
    w.AddCategory();
    // AddCategory made the new category current, so the phrase goes under it.
    w.AddPhrase();
    EXPECT_TRUE(m_messages.isEmpty());
    // Only one row: creating the category wrote nothing.
    EXPECT_EQ(phraseRows(), 1);
    // Reopening reloads from the database, so the texts must have been stored exactly as typed.
    TfrmCommonWord& again = window();
    ASSERT_EQ(again.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(again.tree()->topLevelItem(0)->text(0), "O'Brien's");
    EXPECT_EQ(again.tree()->topLevelItem(0)->child(0)->text(0), "it's 50% off_'); DROP TABLE State; --");
    again.tree()->setCurrentItem(again.tree()->topLevelItem(0)->child(0));
    again.DeletePhrase();
    EXPECT_EQ(phraseRows(), 0);
}

TEST_F(CommonWordTest, AnEmptyCategoryIsNotKeptAndDeletingACategoryTakesItsPhrases)
{
    addPhrase("A", "1");
    addPhrase("A", "2");
    addPhrase("B", "3");
    TfrmCommonWord& w = window();
    m_inputs = {"Empty"};
    w.AddCategory();
    EXPECT_EQ(w.tree()->topLevelItemCount(), 3);
    w.tree()->setCurrentItem(w.tree()->topLevelItem(0));
    // Only the first question gets No; the second falls back to defaultAnswer() and is answered
    // Yes.
    m_answers = {IDNO};
    w.DeleteCategory();
    EXPECT_EQ(phraseRows(), 3);
    w.DeleteCategory();
    // Category A's two rows go together, leaving B's single row.
    EXPECT_EQ(phraseRows(), 1);
    EXPECT_EQ(window().tree()->topLevelItemCount(), 1);  // "Empty" is gone on the next opening
}

TEST_F(CommonWordTest, EveryDeleteQuestionNamesItsOwnItemAlsoWhileTranslating)
{
    addPhrase("Area", "010");
    addPhrase("Area", "021");
    addPhrase("Prefix", "17951");
    // Translation editing mode: each question's texts are written to the language file as they are asked.
    TranInit({QStringLiteral("prog"), QStringLiteral("-tran")});
    ASSERT_TRUE(TranEditingMode());
    TfrmCommonWord& w = window();
    QTreeWidgetItem* area = w.tree()->topLevelItem(0);
    // Each case lists the items to delete in turn and the member function that deletes them.
    const struct {
        const char* name;
        QList<QTreeWidgetItem*> items;
        void (TfrmCommonWord::*remove)();
    } cases[] = {
        {"phrases", {area->child(0), area->child(1)}, &TfrmCommonWord::DeletePhrase},
        {"categories", {area, w.tree()->topLevelItem(1)}, &TfrmCommonWord::DeleteCategory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_messages.clear();
        QStringList expected;
        for (QTreeWidgetItem* item : c.items) {
            w.tree()->setCurrentItem(item);
            // Every question is answered No, so no item is deleted and its text is still readable
            // after the call.
            m_answers.push_back(IDNO);
            (w.*c.remove)();
            // Every question must carry the item it was asked about; for instance, the second
            // phrase gives "删除 021".
            expected << "删除 " + item->text(0);
        }
        EXPECT_EQ(m_messages, expected);
    }
    // With every answer No, all three rows remain.
    EXPECT_EQ(phraseRows(), 3);
    // Back to no language at all for the tests that follow.
    QFile::remove(QString::fromStdString(platform::appDir() + "/" + platform::programBaseName()) +
                  TranExtension());
    qputenv("RINGSUITE_LANGID", "1031");
    TranInit({QStringLiteral("prog")});
    ASSERT_TRUE(TranExtension().isEmpty());
}

}  // namespace
