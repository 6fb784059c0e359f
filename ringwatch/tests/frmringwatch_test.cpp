// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's bindings: actions, menus, the test action, the settings flow and the test
// call, with the service started in this process.
#include "boxlink/boxsessionhooks.h"
#include "boxlink/telecomport.h"
#include "platform/ch375fake.h"
#include "ringshare/ringshare.h"
#include "ringwatch/frmringwatch.h"
#include "ringwatch/ringwatchservice.h"
#include "ringwatch/tests/tcpclient.h"
#include "testing/testenvironment.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSystemTrayIcon>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Separators are shown as "-" and other entries by object name. Comparing these lists checks both
// the order and where the separators sit.
QStringList menuNames(const QMenu* menu)
{
    QStringList names;
    for (const QAction* a : menu->actions()) {
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    }
    return names;
}

// Each action carries a numeric tag in data(), a "category" dynamic property and a caption. The
// four actions without a tag carry 0.
TEST(FrmRingwatch, ActionsCarryTheirTagsCategoriesAndCaptions)
{
    RingwatchService service;
    // The second argument controls whether the test action is shown, as the
    // TestActionShownOnlyWhenAsked test shows.
    TfrmRingwatch window(service, false);
    struct Row {
        const char* name;
        int tag;
        const char* category;
        const char* caption;
    };
    const Row rows[] = {
        {"APortSetup", 201, "Port", "来电管理器端口设置"},
        {"AComportSetup", 202, "Port", "COM 端口设置"},
        {"AStateSetup", 203, "Manage", "系统状态设置"},
        {"AClosePort", 205, "Port", "关闭来电管理器端口"},
        {"AOpenPort", 206, "Port", "打开来电管理器端口"},
        {"AMemoClear", 208, "Manage", "清空屏幕"},
        {"AOpenSocket", 401, "Manage", "启动Socket服务"},
        {"ACloseSocket", 402, "Manage", "关闭Socket服务"},
        {"AListClient", 0, "Manage", "列出已连接的客户端"},
        {"ACheckClient", 0, "Manage", "检查客户端连接"},
        {"ASendText", 0, "Manage", "发送消息"},
        {"ATest", 0, "Manage", "来电测试"},
        {"AOrvane", 901, "System", "Orvane公司"},
        {"AMail", 902, "System", "联系作者"},
        {"AExit", 903, "System", "退出"},
        {"ActAbout", 904, "System", "关于"},
    };
    for (const Row& r : rows) {
        // Names the row in any failure message, since the loop checks sixteen actions.
        SCOPED_TRACE(r.name);
        const auto* a = window.findChild<QAction*>(QLatin1String(r.name));
        // Stops this test at a missing action instead of dereferencing null below.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->data().toInt(), r.tag);
        EXPECT_EQ(a->property("category").toString(), QLatin1String(r.category));
        EXPECT_EQ(a->text(), QString::fromUtf8(r.caption));
    }
}

TEST(FrmRingwatch, MenusInTheirOrder)
{
    RingwatchService service;
    TfrmRingwatch window(service, false);
    EXPECT_EQ(window.MManage->title(), QStringLiteral("&M 管理"));
    EXPECT_EQ(menuNames(window.MManage),
              QStringList({"AMemoClear", "-", "AOpenPort", "AClosePort", "-", "AOpenSocket", "ACloseSocket",
                           "-", "AListClient", "ACheckClient", "-", "ASendText", "ATest", "-", "APortSetup",
                           "AComportSetup", "AStateSetup"}));
    EXPECT_EQ(window.MSystem->title(), QStringLiteral("&A 系统"));
    EXPECT_EQ(menuNames(window.MSystem), QStringList({"ActAbout", "AOrvane", "AMail", "-", "AExit"}));
    // The tray's popup menu, built apart from the window's menus.
    EXPECT_EQ(menuNames(window.PopupMenu1), QStringList({"AShowWindow", "-", "AExit"}));
    EXPECT_EQ(window.AShowWindow->text(), QStringLiteral("显示窗口"));
    EXPECT_EQ(window.TrayIcon->toolTip(), QStringLiteral("来电监听服务"));
}

TEST(FrmRingwatch, TestActionShownOnlyWhenAsked)
{
    RingwatchService service;
    // Temporary windows are enough here: only the action's visibility is read before each window
    // is destroyed.
    EXPECT_FALSE(TfrmRingwatch(service, false).ATest->isVisible());
    EXPECT_TRUE(TfrmRingwatch(service, true).ATest->isVisible());
}

class StartedWindow : public testing::Test {
protected:
    // A fresh ZozoVovoro.ini in the test's system directory turns the socket service on at a free
    // loopback port, so the service listens where greetedClient connects. The log and session UI
    // go to the window, USB is faked, and USB watching is off.
    void SetUp() override
    {
        port = freeLoopbackPort();
        QFile f(QString::fromStdString(testenv::sysDir()) + QStringLiteral("/ZozoVovoro.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("[System]\nUseSocket=1\nSocketPort=%1\n").arg(port).toUtf8());
        f.close();
        RingwatchService::Hooks hooks;
        hooks.log = &window;
        hooks.ui = &window.sessionUi();
        hooks.usbLibrary = &usb;
        hooks.watchUsb = false;
        ASSERT_EQ(service.start(hooks), RingwatchService::StartResult::Started);
        // Refreshed after start so the actions match the started service's state.
        window.refreshActions();
    }
    void TearDown() override { service.shutdown(); }

    // Checks with contains rather than startsWith, unlike the box-path fixture, so any greeting
    // prefix is accepted.
    std::unique_ptr<TcpClient> greetedClient()
    {
        auto client = std::make_unique<TcpClient>();
        EXPECT_TRUE(client->connectTo(port));
        EXPECT_TRUE(waitUntil([&] { return client->text().contains(QStringLiteral("Link Successful")); }));
        settle(30);
        client->clear();
        return client;
    }

    // The window is declared after the service it takes, so it is destroyed first.
    platform::FakeCh375Library usb;
    RingwatchService service;
    TfrmRingwatch window{service, true};
    int port = 0;
};

TEST_F(StartedWindow, LogStartsWithTheStartLineAndActionsFollowTheState)
{
    EXPECT_TRUE(window.Memo1->toPlainText().startsWith(QStringLiteral("Start: ")));
    // After start the box port is closed and the socket is listening. The open-port and
    // close-socket actions are enabled and their opposites are not.
    EXPECT_TRUE(window.AOpenPort->isEnabled());
    EXPECT_FALSE(window.AClosePort->isEnabled());
    EXPECT_FALSE(window.AOpenSocket->isEnabled());
    EXPECT_TRUE(window.ACloseSocket->isEnabled());
    EXPECT_TRUE(window.AListClient->isEnabled());

    window.ACloseSocket->trigger();
    EXPECT_FALSE(service.serverListening());
    EXPECT_TRUE(window.AOpenSocket->isEnabled());
    // Listing clients is only offered while the server listens.
    EXPECT_FALSE(window.AListClient->isEnabled());
    // A control request refreshes the window the same way.
    service.handleControlRequest(21);
    // The open-socket action is disabled again after control request 21, so the window was
    // refreshed without any action being triggered.
    EXPECT_FALSE(window.AOpenSocket->isEnabled());

    window.AMemoClear->trigger();
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
}

TEST_F(StartedWindow, ABoxSessionNoticeIsALogLineNotAWindow)
{
    window.sessionUi().notice(QStringLiteral("Box port: gone"));
    EXPECT_TRUE(window.Memo1->toPlainText().contains(QStringLiteral("Box port: gone")));
    // Session notices must never raise a modal box, which would block a headless run. The loop
    // below also rules out non-modal message boxes.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<QMessageBox*>(w), nullptr);
}

TEST_F(StartedWindow, TestCallSendTextAndClientList)
{
    auto client = greetedClient();
    QStringList prompts;
    // Replaces the input dialog. The first prompt, the test call, gets "12345" and the second, the
    // send-text command, gets "hello". Every prompt and caption is recorded for the check below.
    window.inputText = [&](QString& text, const QString& prompt, const QString& caption) {
        prompts << prompt + u'|' + caption;
        text = prompts.size() == 1 ? QStringLiteral("12345") : QStringLiteral("hello");
        return true;
    };
    window.ATest->trigger();
    // A test call goes through the shared area like a real one: one queued call whose last number
    // is 12345, broadcast to the client.
    EXPECT_EQ(CountShareData(), 1);
    EXPECT_STREQ(ReadLastNo(), "12345");
    EXPECT_TRUE(waitUntil([&] { return client->text().startsWith(QStringLiteral("#12345 ")); }));

    client->clear();
    window.ASendText->trigger();
    EXPECT_TRUE(client->waitForText(QStringLiteral("hello")));
    // The test-call prompt has an empty caption. The send-text prompt has "测试Socket".
    EXPECT_EQ(prompts, QStringList({QStringLiteral("请输入来电号码：|"),
                                    QStringLiteral("请输入测试指令：|测试Socket")}));

    client->clear();
    window.ACheckClient->trigger();
    EXPECT_TRUE(client->waitForText(QStringLiteral("Check Connected")));

    window.AMemoClear->trigger();
    window.AListClient->trigger();
    // With the memo cleared first, listing writes exactly the one loopback client's address.
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("127.0.0.1"));
}

TEST_F(StartedWindow, SettingsOkRestartsTheServerAndSetsSendNoAuto)
{
    // Replaces the state dialog with one that is accepted with both options off.
    window.stateDialog = [](bool& useSocket, bool& sendNoAuto) {
        useSocket = false;
        sendNoAuto = false;
        return true;
    };
    window.AStateSetup->trigger();
    // Although useSocket came back false, the server restarts because it was listening before.
    // Only SendNoAuto is taken from the answer.
    EXPECT_TRUE(service.serverListening());  // it listened before, so it listens again
    EXPECT_FALSE(service.box()->SendNoAuto);

    // A rejected dialog changes nothing: the SendNoAuto value set by hand survives.
    window.stateDialog = [](bool&, bool&) { return false; };
    service.box()->SendNoAuto = true;
    window.AStateSetup->trigger();
    EXPECT_TRUE(service.box()->SendNoAuto);
}

TEST_F(StartedWindow, LosingTheFocusLeavesTheBoxPortAlone)
{
    QList<bool> changes;
    QObject::connect(&service, &RingwatchService::portStateChanged, [&](bool open) { changes << open; });
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(&window, &deactivate);
    QEvent change(QEvent::ActivationChange);
    QCoreApplication::sendEvent(&window, &change);
    // Neither deactivation nor an activation change may open or close the box port.
    EXPECT_TRUE(changes.isEmpty());
}

TEST_F(StartedWindow, MakerLinksOpenThroughTheDesktop)
{
    QList<QUrl> opened;
    // Replaces the desktop opener so no browser or mail program starts. The triggered order gives
    // https first and mailto second.
    window.openUrl = [&](const QUrl& url) { opened << url; };
    window.AOrvane->trigger();
    window.AMail->trigger();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("mailto"));
}

}  // namespace
