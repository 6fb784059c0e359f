// SPDX-License-Identifier: GPL-3.0-or-later
// The service's road of a call without its windows: the box simulator on a pseudo-terminal, the
// real box session and shared call area, the TCP server and a client on loopback.
#include "boxlink/iniportsettingsstore.h"
#include "boxlink/logboxsessionui.h"
#include "boxlink/portsettings.h"
#include "boxlink/telecomport.h"
#include "boxsimprocess.h"
#include "common/inifile.h"
#include "platform/ch375fake.h"
#include "ringshare/ringshare.h"
#include "ringwatch/ringsharecallqueue.h"
#include "ringwatch/servicesessionpolicy.h"
#include "ringwatch/servicesettings.h"
#include "ringwatch/telecomportboxcontrol.h"
#include "ringwatch/tests/fakes.h"
#include "ringwatch/tests/tcpclient.h"
#include "ringwatch/zozovovorosocket.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Keeps each (handle, code) notice in arrival order. onNotify runs after the notice is stored, so
// a test can sample other state at the exact moment the window would be told.
class RecordingNotifier : public boxlink::WindowNotifier {
public:
    void notify(int32_t handle, int code) override
    {
        notices.push_back({handle, code});
        if (onNotify)
            onNotify();
    }
    std::vector<std::pair<int32_t, int>> notices;
    std::function<void()> onNotify;
};

class BoxPath : public testing::Test {
protected:
    // The simulator must be up and the shared area mapped before anything else. The area and the
    // ini file are emptied so that each test starts with no queued calls and with only the port
    // name written below.
    void SetUp() override
    {
        ASSERT_TRUE(sim.started());
        ASSERT_NE(OpenMapFile(), 0);
        ClearShareData();
        SetIniFileName(ServiceSettings::kFileName);
        std::filesystem::remove(IniFileName());
        // The session's next open goes to the simulator's pseudo-terminal.
        store.writeValue(names.portName, sim.devicePath());

        port = freeLoopbackPort();
        server.setLog(&log);
        server.setPort(port);

        boxlink::TeleComportParts parts;
        parts.policy = &policy;
        parts.settingsStore = &store;
        parts.settingNames = names;
        parts.usbLibrary = &usb;
        parts.ui = &ui;
        // The server already holds boxControl by reference from its construction. The session is
        // attached only now, so a command that arrived earlier would fail as "closed".
        box = std::make_unique<boxlink::TTeleComport>(std::move(parts));
        boxControl.attach(box.get());

        server.StartListen();
        ASSERT_TRUE(server.isListening());
    }
    // Listening stops and the control is detached before the session is destroyed. From then on
    // any late client command fails instead of reaching a freed session. The map file is closed
    // last.
    void TearDown() override
    {
        server.StopListen();
        boxControl.attach(nullptr);
        box.reset();
        CloseMapFile();
    }

    // Waits for the greeting, then settles briefly and clears the client. Later checks then see
    // only text caused by the test itself.
    std::unique_ptr<TcpClient> greetedClient()
    {
        auto client = std::make_unique<TcpClient>();
        EXPECT_TRUE(client->connectTo(port));
        EXPECT_TRUE(waitUntil(
            [&] { return client->text().startsWith(QStringLiteral("127.0.0.1 Link Successful")); }));
        settle(30);
        client->clear();
        return client;
    }

    // Members are built in declaration order. The server needs queue and boxControl, so those come
    // first. The policy needs the server, so it comes after. box is last, so it is destroyed
    // first.
    BoxSimProcess sim;
    boxlink::PortSettingNames names = boxlink::portSettingNames(1033);
    boxlink::IniPortSettingsStore store{names.section};
    platform::FakeCh375Library usb;
    QStringList uiLines;
    boxlink::LogBoxSessionUi ui{[this](const QString& line) { uiLines << line; }};
    RecordingNotifier notifier;
    RingshareCallQueue queue;
    TeleComportBoxControl boxControl;
    RecordingLog log;
    TZozoVovoroSocket server{queue, boxControl};
    ServiceSessionPolicy policy{queue, &notifier, &server};
    std::unique_ptr<boxlink::TTeleComport> box;
    int port = 0;
};

// Both clients receive the same broadcast. The simulator's "05011234" field comes back as "-05-01
// 12:34:00", the date with the year added by the service. The call stays in the area until a
// client asks for it.
TEST_F(BoxPath, ACallReachesTheAreaAndEveryClient)
{
    ASSERT_TRUE(box->Open());
    auto first = greetedClient();
    auto second = greetedClient();
    ASSERT_TRUE(sim.command(QStringLiteral("call 88886666 05011234")));
    const QString tail = QStringLiteral("-05-01 12:34:00");
    ASSERT_TRUE(waitUntil([&] { return first->text().endsWith(tail) && second->text().endsWith(tail); }))
        << first->text().toStdString();
    EXPECT_TRUE(first->text().startsWith(QStringLiteral("#88886666 ")));
    EXPECT_EQ(CountShareData(), 1);
    EXPECT_TRUE(notifier.notices.empty());  // no client window registered

    first->clear();
    // "get" hands the queued number to the client and removes it from the area: the count goes
    // from 1 to 0.
    first->send(QStringLiteral("get"));
    EXPECT_TRUE(first->waitForText(QStringLiteral("88886666")));
    EXPECT_EQ(CountShareData(), 0);
}

TEST_F(BoxPath, TheRegisteredClientWindowIsToldAfterTheAreaAndTheClients)
{
    ASSERT_TRUE(box->Open());
    auto client = greetedClient();
    // A non-zero handle registers a client window. It is reset to 0 below so later tests start
    // with none.
    SetClientHandle(4242);
    int queuedAtNotice = -1;
    notifier.onNotify = [&] { queuedAtNotice = CountShareData(); };
    ASSERT_TRUE(sim.command(QStringLiteral("mcall 13900001111 12241801 ZHANG SAN")));
    ASSERT_TRUE(waitUntil([&] { return notifier.notices.size() == 1; }));
    SetClientHandle(0);
    EXPECT_EQ(notifier.notices[0], (std::pair<int32_t, int>(4242, boxlink::kNoticeCall)));
    // A count of 1 at notice time shows that the call was queued before the window was told.
    EXPECT_EQ(queuedAtNotice, 1);
    // The box line carries no year, so the expected text uses the current one: "12241801" becomes
    // "-12-24 18:01:00".
    EXPECT_TRUE(client->waitForText(QStringLiteral("#13900001111 ") +
                                    QString::number(QDate::currentDate().year()) +
                                    QStringLiteral("-12-24 18:01:00")))
        << client->text().toStdString();
}

TEST_F(BoxPath, AUsbChangeIsToldToWhateverHandleIsStored)
{
    // A port name of "Usb" makes the session watch the USB library instead of the serial
    // simulator.
    store.writeValue(names.portName, QStringLiteral("Usb"));
    usb.setPresent(1);
    box->HandleUsbChange();
    // The device present gives state -1. No notice is sent because the stored handle is 0.
    EXPECT_EQ(GetComportState(), -1);
    EXPECT_TRUE(notifier.notices.empty());  // zero handle
    // A negative handle is still non-zero, so it is told. This shows the notice goes to whatever
    // value is stored, unchecked.
    SetClientHandle(-7);
    usb.setPresent(0);
    box->HandleUsbChange();
    SetClientHandle(0);
    EXPECT_EQ(GetComportState(), 0);
    ASSERT_EQ(notifier.notices.size(), 1u);
    EXPECT_EQ(notifier.notices[0], (std::pair<int32_t, int>(-7, boxlink::kNoticeUsbChange)));
}

TEST_F(BoxPath, WithoutNumbersClientsHearTheCount)
{
    ASSERT_TRUE(box->Open());
    // With SendNoAuto off, clients get a running count ("Call 1") instead of the number.
    box->SendNoAuto = false;
    auto client = greetedClient();
    ASSERT_TRUE(sim.command(QStringLiteral("call 6666")));
    EXPECT_TRUE(client->waitForText(QStringLiteral("Call 1")));
}

TEST_F(BoxPath, ClientsOpenCloseAndDialTheBox)
{
    auto client = greetedClient();
    client->send(QStringLiteral("open"));
    EXPECT_TRUE(client->waitForText(QStringLiteral("Open successful")));
    EXPECT_EQ(GetComportState(), -1);

    client->clear();
    client->send(QStringLiteral("get port"));
    // Once open, the link knows its own name, which is the simulator's device path.
    EXPECT_TRUE(client->waitForText(sim.devicePath()));

    client->clear();
    client->send(QStringLiteral("dial 12345"));
    // Dialling waits on the box, hence the longer 10000 ms limit.
    EXPECT_TRUE(client->waitForText(QStringLiteral("Dial Successful"), 10000));
    EXPECT_EQ(std::string(ReadDialNo()), "12345");

    client->clear();
    client->send(QStringLiteral("close"));
    EXPECT_TRUE(client->waitForText(QStringLiteral("Close successful")));
    EXPECT_EQ(GetComportState(), 0);

    client->clear();
    // After "close" the serial port is shut, so the same dial now fails.
    client->send(QStringLiteral("dial 12345"));
    EXPECT_TRUE(client->waitForText(QStringLiteral("Dial Failure"), 10000));
}

}  // namespace
