// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/tranlang.h"
#include "deskdatatest.h"
#include "platform/clocksetter.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/networkdesklink.h"
#include "ringdesk/app/statuspanels.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "testing/waitfor.h"
#include "ui_frmveskmain.h"

#include <QPlainTextEdit>
#include <QSqlQuery>

#include <gtest/gtest.h>

// A clock that only remembers what it was set to.
class FakeClock : public platform::ClockSetter {
public:
    // Converts the time point to milliseconds since the epoch and stores it in the shared
    // QDateTime; it never reports failure.
    bool setClock(std::chrono::system_clock::time_point when) override
    {
        *set = QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count());
        return true;
    }
    std::string error() const override { return {}; }
    // Shared, so the test still reads it after the clock is moved into the link.
    std::shared_ptr<QDateTime> set = std::make_shared<QDateTime>();
};

// A network-mode main window on the test's database with its network client, the clock faked and
// the questions answered by the test.
class NetworkWindowFixture : public DeskDataTest {
protected:
    // Client, then window, then the base fixture with its data module.
    void TearDown() override
    {
        m_client.reset();
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // Every box, a question too, is answered OK.
    int defaultAnswer(int) const override { return IDOK; }

    // The window and its client, built as the program builds them; the link aims at port.
    TfrmVeskMain& window(int port)
    {
        // The clock is handed to the link; clockSet keeps its shared result.
        auto clock = std::make_unique<FakeClock>();
        clockSet = clock->set;
        m_client = std::make_unique<NetworkDeskLink>(*m_dm, std::move(clock));
        m_client->link().SetServerAddress(QStringLiteral("127.0.0.1"));
        m_client->link().SetServerPort(port);
        m_window = std::make_unique<TfrmVeskMain>(*m_dm);
        m_window->setLink(m_client.get());
        // Countdown boxes return the given result at once, and the sound and focus checks are
        // stubbed.
        m_window->countdownBox = [](const QString&, const QString&, int, int result) { return result; };
        // Records the text each prompt starts with, then answers from the test's queued inputs.
        m_window->inputText = [this](QString& text, const QString&, const QString&) {
            prompted << text;
            return nextInput(text);
        };
        m_window->playSound = [](const QString&) {};
        m_window->isActiveForm = [] { return true; };
        m_window->show();
        // attach runs once the window exists and is shown.
        m_client->attach(*m_window);
        return *m_window;
    }
    Ui::frmVeskMain& ui() { return *m_window->ui; }
    NetworkDeskLink& client() { return *m_client; }
    QString log() const { return m_window->ui->Memo1->toPlainText(); }
    QString firstLogLine() const { return log().section(u'\n', 0, 0); }
    bool connectDesk()
    {
        m_window->runAction(m_window->ui->ASocketConn);
        // True only if the link is active within 5 seconds.
        return waitFor([this] { return m_client->link().active(); }, 5000);
    }
    int storedCalls(const QString& number)
    {
        RecordSet& q = m_dm->aqyTem();
        q.close();
        // aqyTem is shared, so earlier bindings are cleared first; the count is -1 if the query
        // does not open.
        q.clearBindings();
        q.setSql(QStringLiteral("SELECT COUNT(*) AS n FROM ") +
                 m_dm->dialect().quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
                 m_dm->dialect().quote(QStringLiteral("Tele")) + QStringLiteral(" = :t"));
        q.bindValue(QStringLiteral(":t"), number);
        const int n = q.open() ? q.fieldByName(QStringLiteral("n")).toInt() : -1;
        q.close();
        return n;
    }

    std::unique_ptr<NetworkDeskLink> m_client;
    std::unique_ptr<TfrmVeskMain> m_window;
    std::shared_ptr<QDateTime> clockSet;
    QStringList prompted;
};
