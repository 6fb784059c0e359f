// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/tranlang.h"
#include "ringdesk/core/datamodule.h"
#include "testdatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

// A test on a fresh database with the data module connected to it as the client connects: the
// settings file names the database, the texts are Chinese, and message boxes are recorded and
// answered from m_answers. A fixture that needs a step in between overrides SetUp and calls the
// steps itself; one that builds windows resets them before calling TearDown here.
class DeskDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        useChinese();
        ASSERT_NO_FATAL_FAILURE(openDatabase());
        answerMessages();
        ASSERT_NO_FATAL_FAILURE(openDataModule());
    }
    void TearDown() override
    {
        m_dm.reset();
        SetMessagePresenter({});
    }

    static void useChinese() { qputenv("RINGSUITE_LANGID", "2052"); }
    void openDatabase(SqlEngine engine = kTestEngine)
    {
        m_db = std::make_unique<TestDatabase>(engine);
        ASSERT_TRUE(m_db->ok()) << m_db->error().toStdString();
        m_db->closeMain();  // the data module opens its own connection
        m_db->writeIniSettings();
    }
    void answerMessages()
    {
        SetMessagePresenter([this](const QString& title, const QString& text, int flags) {
            recordMessage(title, text, flags);
            if (m_answers.empty())
                return defaultAnswer(flags);
            const int a = m_answers.front();
            m_answers.pop_front();
            return a;
        });
    }
    void openDataModule()
    {
        m_dm = std::make_unique<TdmTele>();
        ASSERT_TRUE(m_dm->connected());
    }

    // What a message box leaves behind, and its answer once the scripted ones are used up.
    virtual void recordMessage(const QString& /*title*/, const QString& text, int /*flags*/)
    {
        m_messages << text;
    }
    virtual int defaultAnswer(int flags) const { return (flags & 0x0F) == MB_YESNO ? int(IDYES) : int(IDOK); }

    // The next scripted text for an input box; none left means the box was cancelled.
    bool nextInput(QString& text)
    {
        if (m_inputs.empty())
            return false;
        text = m_inputs.front();
        m_inputs.pop_front();
        return true;
    }

    QString q(const char* name) const { return m_dm->dialect().quote(QLatin1String(name)); }
    // Runs a statement on the data module's connection; the first column of its first row, if any.
    QVariant exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query(m_dm->database());
        EXPECT_TRUE(query.prepare(statement))
            << query.lastError().text().toStdString() << " " << statement.toStdString();
        for (const QVariant& v : values)
            query.addBindValue(v);
        EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString() << " " << statement.toStdString();
        return query.next() ? query.value(0) : QVariant();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmTele> m_dm;
    QStringList m_messages;
    std::deque<int> m_answers;
    std::deque<QString> m_inputs;
};
