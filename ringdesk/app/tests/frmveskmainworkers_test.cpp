// SPDX-License-Identifier: GPL-3.0-or-later
// The main window and other desks' work on calls: this desk tells when it starts and ends work on
// a call, and shows the operator another desk names beside that call (offscreen).
#include "deskdatatest.h"
#include "quietwindow.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/desklink.h"
#include "ringdesk/core/recordset.h"
#include "ui_frmveskmain.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

namespace {

class DialRecorder : public DeskLink {
public:
    Status status() const override { return {}; }
    Edition edition() const override { return {}; }
    void openLine() override {}
    void closeLine() override {}
    void changePort(bool) override {}
    void showVersion() override {}
    void dial(const QString& number) override { dialled << number; }
    QStringList dialled;
};

class MainWindowWorkersTest : public DeskDataTest {
protected:
    void SetUp() override
    {
        DeskDataTest::SetUp();
        const QDateTime now = QDateTime::currentDateTime();
        for (const char* number : {"13800000001", "13800000002"}) {
            m_dm->LogCall(QLatin1String(number), now);
            m_ids << exec("SELECT max(" + q("ID") + ") FROM " + q("Logs")).toString();
        }
        VeskMainHooks hooks;
        hooks.callWork = [this](QWidget*, const QString& id, bool working) {
            m_work << (working ? QStringLiteral("+") : QStringLiteral("-")) + id;
        };
        m_window = std::make_unique<TfrmVeskMain>(*m_dm, std::move(hooks));
        showQuietly(*m_window);
        m_window->setLink(&m_link);
        m_window->refreshCallList();
    }
    void TearDown() override
    {
        m_window.reset();
        DeskDataTest::TearDown();
    }
    QLabel* workerLabel() const { return m_window->findChild<QLabel*>(QStringLiteral("LabelWorker")); }
    // The text of the Note cell on the list row of that call.
    QString noteCell(const QString& id) const
    {
        const QAbstractItemModel* model = m_window->ui->DBGrid1->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            int idColumn = -1, noteColumn = -1;
            for (int c = 0; c < model->columnCount(); ++c) {
                const QString title = model->headerData(c, Qt::Horizontal).toString();
                if (title == QLatin1String("ID"))
                    idColumn = c;
                else if (title == QStringLiteral("客户反馈意见"))
                    noteColumn = c;
            }
            if (model->index(row, idColumn).data().toString() == id)
                return model->index(row, noteColumn).data().toString();
        }
        return QStringLiteral("<no row>");
    }

    DialRecorder m_link;
    std::unique_ptr<TfrmVeskMain> m_window;
    QStringList m_ids;
    QStringList m_work;
};

TEST_F(MainWindowWorkersTest, TypingFeedbackOrCallingBackStartsWorkThatSavingOrLeavingEnds)
{
    const QString first = m_ids[0], second = m_ids[1];
    ASSERT_TRUE(m_window->ShowLogRecord(first));
    EXPECT_TRUE(m_work.isEmpty()) << "showing a call is no work on it";
    QTest::keyClicks(m_window->ui->Memo2, QStringLiteral("ab"));
    EXPECT_EQ(m_work, QStringList{"+" + first}) << "one start however much is typed";
    m_window->SaveCurrent();
    EXPECT_EQ(m_work, (QStringList{"+" + first, "-" + first}));

    m_work.clear();
    QTest::keyClicks(m_window->ui->Memo3, QStringLiteral("x"));
    ASSERT_TRUE(m_window->ShowLogRecord(second));
    EXPECT_EQ(m_work, (QStringList{"+" + first, "-" + first}));

    m_work.clear();
    m_window->ui->ADial->trigger();
    EXPECT_EQ(m_link.dialled, QStringList{QStringLiteral("13800000002")});
    EXPECT_EQ(m_work, QStringList{"+" + second});
    EXPECT_EQ(m_window->workingCall(), second);
    ASSERT_TRUE(m_window->ShowLogRecord(first));
    EXPECT_EQ(m_work, (QStringList{"+" + second, "-" + second}));
    EXPECT_TRUE(m_window->workingCall().isEmpty());
}

TEST_F(MainWindowWorkersTest, AnotherDesksWorkShowsOnTheCallsRowAndWhileThatCallIsOnDisplay)
{
    const QString first = m_ids[0], second = m_ids[1];
    ASSERT_TRUE(m_window->ShowLogRecord(first));
    const QString plain = noteCell(first);
    ASSERT_NE(plain, QStringLiteral("<no row>"));
    m_window->showCallWorkers({{first, QStringLiteral("王芳 正在处理")}});
    EXPECT_TRUE(noteCell(first).startsWith(QStringLiteral("[王芳 正在处理]")))
        << noteCell(first).toStdString();
    EXPECT_EQ(noteCell(second), plain);
    ASSERT_TRUE(workerLabel());
    EXPECT_TRUE(workerLabel()->isVisible());
    EXPECT_EQ(workerLabel()->text(), QStringLiteral("王芳 正在处理"));

    ASSERT_TRUE(m_window->ShowLogRecord(second));
    EXPECT_FALSE(workerLabel()->isVisible());
    ASSERT_TRUE(m_window->ShowLogRecord(first));
    EXPECT_TRUE(workerLabel()->isVisible());

    m_window->showCallWorkers({});
    EXPECT_EQ(noteCell(first), plain);
    EXPECT_FALSE(workerLabel()->isVisible());
}

}  // namespace
