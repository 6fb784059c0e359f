// The common-phrases picker on the engine this program was built for (offscreen).
#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/phrases/ui/frmcommonword.h"
#include "testdatabase.h"

#include <QAction>
#include <QSqlError>
#include <QSqlQuery>
#include <QTreeWidget>

#include <deque>
#include <gtest/gtest.h>

namespace {

class CommonWordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("RINGSUITE_LANGID", "2052");
        m_db = std::make_unique<TestDatabase>(kTestEngine);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        m_db->closeMain();
        m_db->writeIniSettings();
        SetMessagePresenter([this](const QString&, const QString& text, int) {
            m_messages << text;
            if (m_answers.empty())
                return int(IDYES);
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        });
        m_dm = std::make_unique<TdmTele>();
        ASSERT_TRUE(m_dm->connected());
    }
    void TearDown() override
    {
        m_window.reset();
        m_dm.reset();
        SetMessagePresenter({});
    }
    void addPhrase(const QString& category, const QString& phrase)
    {
        const SqlDialect& d = m_dm->dialect();
        QSqlQuery q(m_dm->database());
        q.prepare("INSERT INTO " + d.quote("State") + " (" + d.quote("Section") + ", " + d.quote("Ident") +
                  ", " + d.quote("Value") + ") VALUES ('常用文字', ?, ?)");
        q.addBindValue(category);
        q.addBindValue(phrase);
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    int phraseRows()
    {
        QSqlQuery q(m_dm->database());
        q.exec("SELECT COUNT(*) FROM " + m_dm->dialect().quote("State") + " WHERE " +
               m_dm->dialect().quote("Section") + " = '常用文字'");
        return q.next() ? q.value(0).toInt() : -1;
    }
    TfrmCommonWord& window()
    {
        m_window = std::make_unique<TfrmCommonWord>(*m_dm);
        m_window->inputText = [this](QString& text, const QString&, const QString&) {
            if (m_inputs.empty())
                return false;
            text = m_inputs.front();
            m_inputs.pop_front();
            return true;
        };
        m_window->show();
        return *m_window;
    }
    QStringList enabled(TfrmCommonWord& w)
    {
        w.updateMenu();
        QStringList on;
        for (const char* name : {"miAddPhrase", "miDeletePhrase", "miAddCategory", "miDeleteCategory"})
            if (w.action(name)->isEnabled())
                on << name;
        return on;
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmTele> m_dm;
    std::unique_ptr<TfrmCommonWord> m_window;
    QStringList m_messages;
    std::deque<int> m_answers;
    std::deque<QString> m_inputs;
};

TEST_F(CommonWordTest, TreeGroupsPhrasesAndTheMenuFollowsTheSelection)
{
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
    m_inputs = {"O'Brien's", "it's 50% off_'); DROP TABLE State; --"};
    w.AddCategory();
    w.AddPhrase();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(phraseRows(), 1);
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
    m_answers = {IDNO};
    w.DeleteCategory();
    EXPECT_EQ(phraseRows(), 3);
    w.DeleteCategory();
    EXPECT_EQ(phraseRows(), 1);
    EXPECT_EQ(window().tree()->topLevelItemCount(), 1);  // "Empty" is gone on the next opening
}

}  // namespace
