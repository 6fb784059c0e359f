// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/telecomport.h"

#include "boxlink/clientsessionpolicy.h"
#include "boxlink/iniportsettingsstore.h"
#include "boxlink/logboxsessionui.h"
#include "boxlink/portname.h"
#include "boxlink/portsettings.h"
#include "boxlink/seriallink.h"
#include "boxsimprocess.h"
#include "ptypair.h"
#include "platform/ch375fake.h"
#include "platform/usbwatcher.h"
#include "sessionfakes.h"

#include "common/inifile.h"

#include "testing/waitfor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <fstream>
#include <sys/stat.h>

using namespace boxlink;
using namespace sessiontest;

namespace {

// Which program's policy a test session runs with.
enum class Side { Service, Client };

// A fixed clock handed to each session through parts.now. Box dates carry no year, so "05011234"
// reads as 1 May 12:34 of this 2026, and port-state lines carry this time.
const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 0, 0));

// The single-data record of 1 May 12:34 from 88886666, as the box sends it.
const QByteArray kRecord = QByteArray::fromHex("55555555555504103035303131323334383838383636363"
                                               "6a4");

// Builds a TTeleComport from the fakes. Only the client side gets an owner, and sleep requests are
// recorded instead of slept.
class Session {
public:
    explicit Session(Side program, const QString& portName = QString(),
                     const std::function<void(TeleComportParts&)>& tweak = {},
                     ClientSessionPolicy::Options clientOptions = {})
    {
        // The digit sender must be set before the client policy is built from these options.
        clientOptions.digitSender = &digits;
        client = std::make_unique<ClientSessionPolicy>(clientOptions);
        names = portSettingNames(1033);
        // Preloading the stored name lets Open find a port without asking the UI.
        if (!portName.isEmpty())
            store.values[names.portName] = portName;
        TeleComportParts parts;
        parts.policy =
            program == Side::Service ? static_cast<BoxSessionPolicy*>(&policy) : client.get();
        parts.settingsStore = &store;
        parts.settingNames = names;
        parts.usbLibrary = &usb;
        parts.ui = &ui;
        if (program == Side::Client)
            parts.owner = &owner;
        parts.now = [] { return kNow; };
        parts.sleep = [this](int ms) { sleeps.push_back(ms); };
        // tweak runs after every part is set, so it can replace any of them.
        if (tweak)
            tweak(parts);
        session = std::make_unique<TTeleComport>(std::move(parts));
    }

    PortSettingNames names;
    MemoryStore store;
    platform::FakeCh375Library usb;
    FakeUi ui;
    FakeServicePolicy policy;
    FakeOwner owner;
    FakeDigits digits;
    std::unique_ptr<ClientSessionPolicy> client;
    std::vector<int> sleeps;
    // Declared last so it is destroyed first, before the fakes it points to.
    std::unique_ptr<TTeleComport> session;
};

class BoxSession : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(sim.started()); }
    BoxSimProcess sim;
};

}  // namespace

TEST_F(BoxSession, ServiceLiveCallsOfBothRecordTypesAreDeliveredWithTheBoxDate)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    // Open runs the policy's afterOpen, which sets -1.
    EXPECT_EQ(s.policy.comportState, -1);

    ASSERT_TRUE(sim.command("call 88886666 05011234"));
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(1)); }, 3000));
    EXPECT_EQ(s.policy.calls[0].number, QString("88886666"));
    EXPECT_EQ(s.policy.calls[0].time, QDateTime(QDate(2026, 5, 1), QTime(12, 34)));

    // mcall sends a multiple-data record. Its date 12241801 gives 24 December 18:01 in kNow's
    // year.
    ASSERT_TRUE(sim.command("mcall 13900001111 12241801 ZHANG SAN"));
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(2)); }, 3000));
    EXPECT_EQ(s.policy.calls[1].number, QString("13900001111"));
    EXPECT_EQ(s.policy.calls[1].time, QDateTime(QDate(2026, 12, 24), QTime(18, 1)));
}

TEST_F(BoxSession, TheCallCarriesTheRecordsNameAndWhetherItsDigitsWereKeyed)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    ASSERT_TRUE(sim.command("mcall 13900001111 12241801 ZHANG SAN"));
    ASSERT_TRUE(sim.command("dtmf 1234#"));
    ASSERT_TRUE(sim.command("call 88886666 05011234"));
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(3)); }, 3000));
    EXPECT_EQ(s.policy.calls[0].name, QString("ZHANG SAN"));
    EXPECT_FALSE(s.policy.calls[0].keyedDigits);
    // Keyed digits arrive as a call whose number is the digits themselves, with keyedDigits set.
    EXPECT_EQ(s.policy.calls[1].number, QString("1234#"));
    EXPECT_TRUE(s.policy.calls[1].keyedDigits);
    // Nothing of one record stays with the next.
    EXPECT_EQ(s.policy.calls[2].name, QString());
    EXPECT_FALSE(s.policy.calls[2].keyedDigits);
}

TEST_F(BoxSession, ClientLiveCallsReachTheOwnerWithNumberAndTime)
{
    Session s(Side::Client, sim.devicePath());
    QStringList seen;
    // The notice reads LastText and LastTime when it fires, so each entry shows the values of that
    // call and not a later one.
    s.owner.onNotice = [&](int code) {
        if (code == kNoticeCall)
            seen << s.session->LastText + " " + s.session->LastTime.toString("yyyy-MM-dd hh:mm:ss");
    };
    s.session->Open();
    ASSERT_TRUE(s.session->Port().isOpen());
    ASSERT_TRUE(sim.command("call 88886666 05011234"));
    ASSERT_TRUE(waitFor([&] { return (seen.size()) == (1); }, 3000));
    ASSERT_TRUE(sim.command("mcall 02088887777 05011235"));
    ASSERT_TRUE(waitFor([&] { return (seen.size()) == (2); }, 3000));
    EXPECT_EQ(seen, (QStringList{"88886666 2026-05-01 12:34:00", "02088887777 2026-05-01 12:35:00"}));
}

TEST_F(BoxSession, ThreeDigitNumbersAreCallsInTheClientOnly)
{
    Session service(Side::Service, sim.devicePath());
    ASSERT_TRUE(service.session->Open());
    ASSERT_TRUE(sim.command("call 110 05011234"));
    // Calls are delivered in order, so receiving exactly one call, 12345, shows 110 was handled
    // first and not delivered.
    ASSERT_TRUE(sim.command("call 12345 05011234"));  // calls keep their order: 110 was refused first
    ASSERT_TRUE(waitFor([&] { return (service.policy.calls.size()) == (size_t(1)); }, 3000));
    EXPECT_EQ(service.policy.calls[0].number, QString("12345"));
    // The service session closes so the client session can open the same device.
    service.session->Close();

    Session client(Side::Client, sim.devicePath());
    client.session->Open();
    ASSERT_TRUE(sim.command("call 110 05011234"));
    // The client does take the three-digit number as a call.
    ASSERT_TRUE(waitFor([&] { return (client.session->LastText) == (QString("110")); }, 3000));
}

TEST_F(BoxSession, ARecordSplitAcrossArrivalsIsOneCall)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    ASSERT_TRUE(sim.command("split 9 call 88886666 05011234"));
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(1)); }, 3000));
    EXPECT_EQ(s.policy.calls[0].number, QString("88886666"));
    // The next call is the second one: the split record was not taken twice.
    ASSERT_TRUE(sim.command("call 13900001111 05011235"));
    // Waiting for at least two and then checking for exactly two would show a second delivery of
    // the split record.
    ASSERT_TRUE(waitFor([&] { return s.policy.calls.size() >= 2; }, 3000));
    EXPECT_EQ(s.policy.calls.size(), 2u);
    EXPECT_EQ(s.policy.calls[1].number, QString("13900001111"));
}

// A single-data record of 1 May 12:34 from `number`.
QByteArray sdmfRecord(const QByteArray& number)
{
    // The checksum makes type, length, body and checksum sum to 0 modulo 256. The length counts
    // the eight date digits plus the number: "88886666" gives 16.
    QByteArray summed;
    summed += char(0x04);
    summed += char(8 + number.size());
    summed += "05011234" + number;
    quint8 sum = 0;
    for (char c : summed)
        sum += quint8(c);
    return QByteArray(6, 0x55) + summed + char(quint8(256 - sum));
}

QString rawCommand(const QByteArray& bytes)
{
    return "raw " + QString::fromLatin1(bytes.toHex());
}

// All twelve records go in one raw write, numbers 13900000000 to 13900000011. They must come out
// in the same order and leave the receive buffer empty.
TEST_F(BoxSession, TwelveRecordsInOneReadAreTwelveCallsInOrderAtOnce)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    QByteArray burst;
    QStringList sent;
    for (int i = 0; i < 12; ++i) {
        sent << QString::number(13900000000LL + i);
        burst += sdmfRecord(sent.last().toLatin1());
    }
    ASSERT_TRUE(sim.command(rawCommand(burst)));
    ASSERT_TRUE(waitFor([&] { return s.policy.calls.size() >= 12u; }, 3000));
    QStringList got;
    for (const Call& c : s.policy.calls)
        got << c.number;
    EXPECT_EQ(got, sent);
    EXPECT_EQ(s.session->receiver().receiveBuffer().size(), 0u);
}

TEST_F(BoxSession, ATruncatedRecordHoldsBackNoneOfTheCallsAfterIt)
{
    // Each declared length exceeds the four bytes that follow. The broken start is 6 + 2 + 4 = 12
    // bytes, which matches the dropped count in the notice.
    for (int declared : {10, 40, 250}) {
        SCOPED_TRACE(declared);
        Session s(Side::Service, sim.devicePath());
        ASSERT_TRUE(s.session->Open());
        ASSERT_TRUE(sim.command(rawCommand(QByteArray(6, 0x55) + char(0x04) + char(declared) + "0501")));
        for (int i = 1; i <= 5; ++i) {
            // Each call is delivered on its own arrival, not a later one.
            ASSERT_TRUE(sim.command(rawCommand(sdmfRecord(QByteArray::number(8888000 + i)))));
            // Waiting for exactly i within this arrival shows that no call is held back until a
            // later one.
            ASSERT_TRUE(waitFor([&] { return s.policy.calls.size() == size_t(i); }, 3000)) << i;
            EXPECT_EQ(s.policy.calls.back().number, QString::number(8888000 + i));
        }
        ASSERT_TRUE(waitFor([&] { return !s.ui.notices.isEmpty(); }, 3000));
        // The broken start is reported once, whatever its declared length.
        EXPECT_EQ(s.ui.notices, QStringList{"Box line: 12 bytes of a broken record dropped"});
        s.session->Close();
    }
}

TEST_F(BoxSession, ARecordLeftIncompleteWhenTheLinePausesIsDroppedAndReportedOnce)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    // Nothing follows this start, so only the line going quiet can end the wait for it.
    ASSERT_TRUE(sim.command(rawCommand(QByteArray(6, 0x55) + char(0x04) + char(250) + "0501")));
    ASSERT_TRUE(waitFor([&] { return !s.ui.notices.isEmpty(); }, 3000));
    EXPECT_EQ(s.ui.notices, QStringList{"Box line: 12 bytes of a broken record dropped"});
    EXPECT_EQ(s.session->receiver().receiveBuffer().size(), 0u);
    // A call with a bad checksum would not have won over the waiting start; now it is a call.
    ASSERT_TRUE(sim.command("badsum call 88886666 05011234"));
    ASSERT_TRUE(waitFor([&] { return s.policy.calls.size() == 1u; }, 3000));
    EXPECT_EQ(s.policy.calls[0].number, QString("88886666"));
    EXPECT_EQ(s.ui.notices.size(), 1);
}

TEST_F(BoxSession, StoredCallsAreUploadedAtOpenOneByOneAndNeverAcknowledged)
{
    ASSERT_TRUE(sim.command("store 88886666 05011234"));
    ASSERT_TRUE(sim.command("store 13900001111 05021235"));
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    // CheckStoredCalls uploads synchronously: both stored calls are delivered by the time it
    // returns, with no waiting loop.
    s.session->CheckStoredCalls();
    EXPECT_TRUE(s.session->AckMode());
    ASSERT_EQ(s.policy.calls.size(), 2u);
    EXPECT_EQ(s.policy.calls[0].number, QString("88886666"));
    EXPECT_EQ(s.policy.calls[0].time, QDateTime(QDate(2026, 5, 1), QTime(12, 34)));
    EXPECT_EQ(s.policy.calls[1].number, QString("13900001111"));
    EXPECT_EQ(s.policy.calls[1].time, QDateTime(QDate(2026, 5, 2), QTime(12, 35)));
    // Only D2 and D3 reach the box during the check; the uploaded calls draw no E2.
    EXPECT_EQ(sim.received(200), (QStringList{"rx D2", "rx D3"}));

    // A live call now is acknowledged, once.
    ASSERT_TRUE(sim.command("call 77778888 05031236"));
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(3)); }, 3000));
    EXPECT_TRUE(sim.waitReceived("rx E2", 2000));
    // Counting over a further 300 ms shows a single E2 for the one live call.
    EXPECT_EQ(sim.received(300).count("rx E2"), 1);
}

TEST_F(BoxSession, NoAcknowledgementOutsideAcknowledgementMode)
{
    Session s(Side::Client, sim.devicePath());
    s.session->Open();
    ASSERT_TRUE(sim.command("call 88886666 05011234"));
    ASSERT_TRUE(waitFor([&] { return (s.session->LastText) == (QString("88886666")); }, 3000));
    // Without acknowledgement mode, a live call draws no E2.
    EXPECT_FALSE(sim.received(300).contains("rx E2"));

    // Two records in one arrival: one E2 for this arrival, the second record's at the next.
    s.session->CheckStoredCalls();
    ASSERT_TRUE(s.session->AckMode());
    // Both records come in one arrival; within the counted window only one E2 is sent.
    ASSERT_TRUE(sim.command("raw " + QString(kRecord.toHex(' ')) + " " + QString(kRecord.toHex(' '))));
    EXPECT_TRUE(sim.waitReceived("rx E2", 2000));
    EXPECT_EQ(sim.received(300).count("rx E2"), 1);
}

TEST_F(BoxSession, ABoxThatDoesNotAnswerTheStoredCountLeavesAcknowledgementModeOff)
{
    ASSERT_TRUE(sim.command("silent on"));
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    s.session->CheckStoredCalls();
    // The silent box leaves D2 unanswered, so acknowledgement mode stays off and the live call
    // draws no E2.
    EXPECT_FALSE(s.session->AckMode());
    ASSERT_TRUE(sim.command("call 88886666 05011234"));
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(1)); }, 3000));
    EXPECT_EQ(sim.received(300), QStringList{"rx D2"});
}

TEST_F(BoxSession, DialWaitsForTheLineThenDials)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    ASSERT_TRUE(sim.command("line 1"));
    EXPECT_FALSE(s.session->DialNumber("123"));
    EXPECT_EQ(sim.received(100), QStringList{"rx D0"});

    ASSERT_TRUE(sim.command("line 0"));
    // The number is trimmed before it goes out, so "  123 " is sent as D1 123.
    EXPECT_TRUE(s.session->DialNumber("  123 "));
    EXPECT_EQ(sim.received(100), (QStringList{"rx D0", "rx D0", "rx D1 123"}));

    EXPECT_FALSE(s.session->DialNumber("   "));  // line checked, nothing to dial
    ASSERT_TRUE(sim.command("refuse on"));
    EXPECT_FALSE(s.session->DialNumber("456"));
    // With refuse on, the dial fails even though the line check itself still returns 0.
    EXPECT_EQ(s.session->CheckLine(), 0);
}

TEST_F(BoxSession, ACallThatComesInDuringACommandIsStillDelivered)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    // The record waits on the line unread when the command starts, so the exchange reads it.
    ASSERT_TRUE(sim.command("call 88886666 05011234"));
    EXPECT_EQ(s.session->CheckLine(), 0);
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(1)); }, 2000));
    EXPECT_EQ(s.policy.calls[0].number, QString("88886666"));

    ASSERT_TRUE(sim.command("mcall 13900001111 05011235"));
    EXPECT_EQ(s.session->QueryStoredCount(), 0);
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(2)); }, 2000));
    EXPECT_EQ(s.policy.calls[1].number, QString("13900001111"));

    ASSERT_TRUE(sim.command("call 02088887777 05011236"));
    EXPECT_EQ(s.session->Dial("123"), 0);
    ASSERT_TRUE(waitFor([&] { return (s.policy.calls.size()) == (size_t(3)); }, 2000));
    EXPECT_EQ(s.policy.calls[2].number, QString("02088887777"));
}

TEST_F(BoxSession, NumbersLongerThan254DigitsAreRefusedWithoutWriting)
{
    Session s(Side::Client, sim.devicePath());
    s.session->Open();
    // 254 digits is the longest number accepted; 255 returns -1 before anything is written.
    EXPECT_EQ(s.session->Dial(QString(255, '1')), -1);
    EXPECT_TRUE(sim.received(200).isEmpty());
    EXPECT_EQ(s.session->Dial(QString(254, '2')), 0);
    EXPECT_TRUE(sim.waitReceived("rx D1 " + QString(254, '2'), 2000));
}

TEST_F(BoxSession, ShowBoxVersionReopensTheSessionPortAfterwards)
{
    Session s(Side::Client, sim.devicePath());
    s.ui.version = "V2.10";
    // The port is named but closed beforehand, and it is open once the version dialog returns.
    s.session->Port().setPortName(sim.devicePath());
    ASSERT_FALSE(s.session->Port().isOpen());
    EXPECT_EQ(s.session->ShowBoxVersion(), QString("V2.10"));
    EXPECT_EQ(s.ui.versionFor, QStringList{sim.devicePath()});
    EXPECT_TRUE(s.session->Port().isOpen());
}

TEST_F(BoxSession, ABoxThatGoesAwayClosesThePortOnceWithTheAfterCloseEventAndOneReport)
{
    for (Side program : {Side::Service, Side::Client}) {
        SCOPED_TRACE(program == Side::Service ? "service" : "client");
        BoxSimProcess box;
        ASSERT_TRUE(box.started());
        Session s(program, box.devicePath());
        QStringList lines;
        s.owner.onNotice = [&](int code) {
            if (code == kNoticePortState)
                lines << s.session->LastText;
        };
        ASSERT_TRUE(s.session->Open());
        ASSERT_TRUE(s.session->Port().isOpen());
        lines.clear();

        ASSERT_TRUE(box.quit());
        ASSERT_TRUE(waitFor([&] { return !s.session->Port().isOpen(); }, 3000));
        // waitForPostedEvents drains the queued events, so a duplicate close report would already
        // have been counted.
        ASSERT_TRUE(waitForPostedEvents());  // a second report, which must not come, would be in by now
        EXPECT_EQ(s.ui.notices.size(), 1) << s.ui.notices.join('\n').toStdString();
        EXPECT_TRUE(s.ui.messages.isEmpty());  // no dialog waits for anyone
        if (program == Side::Service) {
            EXPECT_EQ(s.policy.comportState, 0);
        } else {
            EXPECT_EQ(lines, QStringList{"2026-06-15 10:00:00 关闭通讯端口"});
        }
        // Not reopened, and commands are refused at once.
        EXPECT_FALSE(s.session->Port().isOpen());
        // After the box goes away, commands fail at once with -1 and the port is not reopened.
        EXPECT_EQ(s.session->CheckLine(), -1);
    }
}

TEST_F(BoxSession, ABoxThatGoesAwayDuringACommandClosesThePortAfterTheCommand)
{
    Session s(Side::Service, sim.devicePath());
    ASSERT_TRUE(s.session->Open());
    ASSERT_TRUE(sim.quit());
    // The command fails over the vanished device without the event loop running in between.
    EXPECT_EQ(s.session->CheckLine(), -1);
    ASSERT_TRUE(waitFor([&] { return !s.session->Port().isOpen(); }, 3000));
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(s.policy.comportState, 0);
    EXPECT_EQ(s.ui.notices.size(), 1);
}

TEST(TTeleComport, TheServiceRefusesCommandsOverAClosedPortOrUsbAtOnce)
{
    Session s(Side::Service);
    QElapsedTimer timer;
    timer.start();
    // Each command over a closed port returns at once; the 500 ms bound shows no reply timeout is
    // waited out.
    EXPECT_EQ(s.session->CheckLine(), -1);
    EXPECT_EQ(s.session->Dial("123"), -1);
    EXPECT_FALSE(s.session->DialNumber("123"));
    EXPECT_EQ(s.session->QueryStoredCount(), -1);
    EXPECT_EQ(s.session->UploadStored(), -1);
    EXPECT_LT(timer.elapsed(), 500);

    // The service takes lowercase "usb" as the USB port. Opening it reports port number 0 and sets
    // the serial name to COM0.
    Session usb(Side::Service, "usb");
    usb.usb.setPresent(1);
    ASSERT_TRUE(usb.session->Open());
    EXPECT_TRUE(usb.session->UsbOpen());
    EXPECT_EQ(usb.policy.comportState, -1);
    EXPECT_EQ(usb.policy.comPort, 0);
    EXPECT_EQ(usb.session->Port().portName(), QString("COM0"));
    timer.restart();
    EXPECT_FALSE(usb.session->DialNumber("123"));
    EXPECT_LT(timer.elapsed(), 500);
    // Close returns false here and still clears UsbOpen and reports state 0.
    EXPECT_FALSE(usb.session->Close());
    EXPECT_FALSE(usb.session->UsbOpen());
    EXPECT_EQ(usb.policy.comportState, 0);
}

TEST(TTeleComport, AFailedOpenOffersThePortChoiceAndStoresTheAnswer)
{
    Session s(Side::Service, "/dev/ringsuite-no-such-port");
    s.ui.confirm = true;
    s.ui.answer = "COM2";
    // The failed open hands its reason to choosePortAfterFailure, stores the answer, and shows no
    // message box.
    EXPECT_FALSE(s.session->Open());
    EXPECT_EQ(s.ui.shownFor, QStringList{"/dev/ringsuite-no-such-port"});
    EXPECT_EQ(s.store.values.value("PortName"), QString("COM2"));
    EXPECT_TRUE(s.ui.messages.isEmpty());
    ASSERT_EQ(s.ui.reasons.size(), 1);
    EXPECT_FALSE(s.ui.reasons[0].isEmpty());

    // No stored name: the dialog asks first; a cancel ends the open.
    Session none(Side::Service);
    EXPECT_FALSE(none.session->Open());
    EXPECT_EQ(none.ui.shownFor, QStringList{""});
    EXPECT_FALSE(none.store.values.contains("PortName"));

    // A stored code the port cannot take counts as a failed open.
    Session bad(Side::Service, "/dev/ringsuite-no-such-port");
    // 9 is outside the data-bits table, so the stored value makes Open fail. The dialog is then
    // shown once.
    bad.store.values["DataBits"] = "9";
    EXPECT_FALSE(bad.session->Open());
    EXPECT_EQ(bad.ui.shownFor.size(), 1);
}

TEST(TTeleComport, SetPortNameWithCom0StoresUsbWithoutOpeningIt)
{
    Session s(Side::Service, "COM3");
    s.usb.setPresent(1);
    // com0 is stored as USB and reported as port 0, but SetPortName opens nothing and returns
    // false; the device is only opened by the later Open.
    EXPECT_FALSE(s.session->SetPortName("com0"));
    EXPECT_EQ(s.store.values.value("PortName"), QString("USB"));
    EXPECT_EQ(s.policy.comPort, 0);
    EXPECT_TRUE(s.usb.calls().empty());
    EXPECT_TRUE(s.session->Open());
    EXPECT_EQ(s.usb.calls().front(), "open 0");
}

TEST(TTeleComport, ASettingsFileThatRefusesTheWriteIsReportedAndNothingCountsAsDone)
{
    SetIniFileName("ZozoVovoro.ini");
    const std::string path = IniFileName();
    std::ofstream(path) << "[Comport]\nBaudRate=7\n";
    // The settings file is made read-only so every write to it fails.
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    IniPortSettingsStore store(QStringLiteral("Comport"));
    Session s(Side::Service, QString(), [&](TeleComportParts& p) { p.settingsStore = &store; });
    s.ui.confirm = true;
    s.ui.answer = "COM2";
    const QString refused = "|Unable to write to " + QString::fromStdString(path);

    bool result = true;
    EXPECT_NO_THROW(result = s.session->Open());  // no stored name: asked, then refused
    EXPECT_FALSE(result);
    EXPECT_NO_THROW(result = s.session->ChoosePort());
    EXPECT_FALSE(result);
    EXPECT_NO_THROW(result = s.session->SetPortName("COM4"));
    EXPECT_FALSE(result);
    EXPECT_EQ(s.policy.comportState, 0);
    EXPECT_NO_THROW(result = s.session->SetPortName("USB"));
    EXPECT_FALSE(result);
    EXPECT_NO_THROW(s.session->SetupPort());
    // Five calls produce five messages with an empty key, and none of them throws. PortName is
    // never written to the file.
    EXPECT_EQ(s.ui.messages, QStringList(5, refused));
    EXPECT_EQ(ReadIniString("Comport", "PortName", "none"), "none");
}

TEST(TTeleComport, SetPortNameReportsTheSharedPortNumber)
{
    Session s(Side::Service, "COM1");
    // The port was closed before, so SetPortName stores the name and reports the number without
    // opening.
    EXPECT_TRUE(s.session->SetPortName("COM4"));  // closed before: stays closed
    EXPECT_EQ(s.store.values.value("PortName"), QString("COM4"));
    EXPECT_EQ(s.policy.comPort, 4);
    EXPECT_EQ(s.policy.comportState, 0);
    EXPECT_TRUE(s.session->SetPortName("/dev/pts/99"));
    // A name that is not COMn is reported as kOtherPortNumber.
    EXPECT_EQ(s.policy.comPort, kOtherPortNumber);
}

TEST(TTeleComport, ClientUsbRecordsReadOnTheReaderThreadAreDeliveredOnTheMainThread)
{
    Session s(Side::Client, "USB");
    s.usb.setPresent(2);
    s.session->Open();
    EXPECT_EQ(s.session->UsbCount(), 2);
    // Open asked once for a 1000 ms pause with two boxes present; the fake only records it.
    EXPECT_EQ(s.sleeps, std::vector<int>{1000});
    QThread* noticeThread = nullptr;
    s.owner.onNotice = [&](int) { noticeThread = QThread::currentThread(); };

    // Records of both boxes come through the one receive buffer; a record may come in pieces.
    ASSERT_TRUE(s.usb.interrupt(1, kRecord.left(10).toStdString()));
    ASSERT_TRUE(s.usb.interrupt(0, kRecord.mid(10).toStdString()));
    ASSERT_TRUE(waitFor([&] { return (s.owner.codes.size()) == (size_t(1)); }, 2000));
    // The reading routine ran off the test thread, yet the owner's notice arrives on the main
    // thread.
    EXPECT_NE(s.usb.lastRoutineThread(), std::this_thread::get_id());
    EXPECT_EQ(noticeThread, QThread::currentThread());
    EXPECT_EQ(s.session->LastText, QString("88886666"));
    EXPECT_EQ(s.session->LastTime, QDateTime(QDate(2026, 5, 1), QTime(12, 34)));

    s.session->Close();
    EXPECT_EQ(s.session->UsbCount(), 0);
}

TEST(TTeleComport, EachUsbArrivalAndRemovalRunsHandleUsbChangeOnce)
{
    // This source keeps the report callback so the test can fire arrival and removal events by
    // hand.
    class Source : public platform::UsbEventSource {
    public:
        bool start(Report r) override
        {
            report = std::move(r);
            return true;
        }
        Report report;
    };
    auto source = std::make_unique<Source>();
    Source* events = source.get();
    TUSB watcher(std::move(source));

    Session s(Side::Client, "USB");
    TeleComportParts parts;
    parts.policy = s.client.get();
    parts.settingsStore = &s.store;
    parts.settingNames = s.names;
    parts.usbLibrary = &s.usb;
    parts.usbWatcher = &watcher;
    parts.owner = &s.owner;
    parts.sleep = [](int) {};
    TTeleComport session(std::move(parts));
    s.usb.setPresent(1);

    // Each report runs on its own thread, as events from a watcher would. Each must yield exactly
    // one usb-change notice.
    std::thread([&] { events->report(true); }).join();
    ASSERT_TRUE(waitFor([&] { return (s.owner.codes.size()) == (size_t(1)); }, 2000));
    EXPECT_EQ(session.UsbCount(), 1);
    s.usb.setPresent(0);
    std::thread([&] { events->report(false); }).join();
    ASSERT_TRUE(waitFor([&] { return (s.owner.codes.size()) == (size_t(2)); }, 2000));
    EXPECT_EQ(s.owner.codes, (std::vector<int>{kNoticeUsbChange, kNoticeUsbChange}));
    EXPECT_EQ(session.UsbCount(), 0);

    // Another stored port: nothing happens.
    s.store.values["PortName"] = "usb";  // the client compares exactly
    // With the stored name no longer exactly "USB", the client ignores the event and no notice is
    // added.
    std::thread([&] { events->report(true); }).join();
    ASSERT_TRUE(waitForPostedEvents());
    EXPECT_EQ(s.owner.codes.size(), 2u);
}

TEST(TTeleComport, TheServiceReopensUsbOnAChangeAndReportsItsState)
{
    Session s(Side::Service, "Usb");
    s.usb.setPresent(1);
    // The service reopens USB on each change and reports its state. When no device is present the
    // open fails, and the failure message has an empty key.
    s.session->HandleUsbChange();
    EXPECT_EQ(s.policy.comportState, -1);
    s.usb.setPresent(0);
    s.session->HandleUsbChange();
    EXPECT_EQ(s.policy.comportState, 0);
    EXPECT_EQ(s.ui.messages, QStringList{"|无法打开USB设备"});
    EXPECT_EQ(s.policy.usbChanges, 2);
}

// A multiple-data record carrying keyed digits (parameter 0x03) with a good checksum.
QByteArray dtmfRecord(const QByteArray& digits)
{
    // The body is a date parameter (0x01, length 8) followed by a digits parameter (0x03). For
    // "1234#" it is 2 + 8 + 2 + 5 = 17 bytes.
    QByteArray body;
    body += char(0x01);
    body += char(8);
    body += "05011234";
    body += char(0x03);
    body += char(digits.size());
    body += digits;
    QByteArray record = QByteArray(6, 0x55);
    QByteArray summed;
    summed += char(0x80);
    summed += char(body.size());
    summed += body;
    quint8 sum = 0;
    for (char c : summed)
        sum += quint8(c);
    // The checksum is computed as in sdmfRecord, over type, length and body.
    return record + summed + char(quint8(256 - sum));
}

TEST(TTeleComport, ClientPortStatusLinesDigitsAndComputerTime)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    ClientSessionPolicy::Options options;
    // With these options, keyed digits go to the digit sender instead of the owner, and call times
    // come from the computer's clock.
    options.sendDtmfByKeyboard = true;
    options.useComputerTime = true;
    Session s(Side::Client, pty.slavePath(), {}, options);
    QStringList lines;
    s.owner.onNotice = [&](int code) {
        if (code == kNoticePortState)
            lines << s.session->LastText;
    };
    s.session->Open();
    ASSERT_TRUE(s.session->Port().isOpen());
    EXPECT_EQ(lines, QStringList{"2026-06-15 10:00:00 打开通讯端口"});

    pty.writeMaster(dtmfRecord("1234#"));
    ASSERT_TRUE(waitFor([&] { return (s.digits.sent) == (QStringList{"1234#"}); }, 2000));
    // The digits record raises no call notice in the owner.
    EXPECT_TRUE(std::find(s.owner.codes.begin(), s.owner.codes.end(), kNoticeCall) == s.owner.codes.end());

    pty.writeMaster(kRecord);
    ASSERT_TRUE(waitFor([&] { return (s.session->LastText) == (QString("88886666")); }, 2000));
    EXPECT_EQ(s.session->LastTime, kNow);  // the PC's clock, not the box's 05011234

    s.session->Close();
    EXPECT_EQ(lines.last(), QString("2026-06-15 10:00:00 关闭通讯端口"));
    EXPECT_EQ(s.session->CheckLine(), -1);
}

TEST(TTeleComport, SetupPortStoresTheFiveValues)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Session s(Side::Service, pty.slavePath());
    s.ui.setup = [](SerialLink& link) { link.setBaudCode(13); };
    ASSERT_TRUE(s.session->Open());
    // The dialog hook changes only the baud code. All five values are stored and the port is
    // reopened with them.
    EXPECT_TRUE(s.session->SetupPort());
    EXPECT_EQ(s.ui.setupShown, 1);
    EXPECT_TRUE(s.session->Port().isOpen());
    EXPECT_EQ(s.store.values.value("BaudRate"), QString("13"));
    EXPECT_EQ(s.store.values.value("DataBits"), QString("3"));
    EXPECT_EQ(s.store.values.value("StopBits"), QString("0"));
    EXPECT_EQ(s.store.values.value("ParityBits"), QString("0"));
    EXPECT_EQ(s.store.values.value("PortName"), pty.slavePath());

    s.session->Close();
    // The port was closed before, so SetupPort returns false and leaves it closed.
    EXPECT_FALSE(s.session->SetupPort());  // closed before: stays closed
    EXPECT_FALSE(s.session->Port().isOpen());
}

TEST(TTeleComport, WithoutADisplayAFailedOpenIsLoggedWithItsReason)
{
    QStringList log;
    // This UI writes each report to the given function instead of showing a dialog.
    LogBoxSessionUi ui([&](const QString& line) { log << line; });
    MemoryStore store;
    store.values["PortName"] = "/dev/ringsuite-no-such-port";
    platform::FakeCh375Library usb;
    FakeServicePolicy policy;
    TeleComportParts parts;
    parts.policy = &policy;
    parts.settingsStore = &store;
    parts.settingNames = portSettingNames(1033);
    parts.usbLibrary = &usb;
    parts.ui = &ui;
    TTeleComport session(std::move(parts));
    EXPECT_FALSE(session.Open());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("Box port: cannot open /dev/ringsuite-no-such-port: "))
        << log[0].toStdString();
    // No dialog answers, so the stored name stays as it was.
    EXPECT_EQ(store.values.value("PortName"), QString("/dev/ringsuite-no-such-port"));

    store.values["PortName"] = "USB";
    EXPECT_FALSE(session.Open());
    EXPECT_EQ(log.last(), QString("无法打开USB设备"));
}

TEST(TTeleComport, ASessionWithTheLibusbBindingComesAndGoesCleanly)
{
    for (Side program : {Side::Service, Side::Client}) {
        MemoryStore store;
        store.values["PortName"] = "USB";
        FakeServicePolicy service;
        ClientSessionPolicy client;
        TeleComportParts parts;
        parts.policy = program == Side::Service ? static_cast<BoxSessionPolicy*>(&service) : &client;
        parts.settingsStore = &store;
        parts.settingNames = portSettingNames(1033);
        parts.sleep = [](int) {};
        FakeUi ui;
        parts.ui = &ui;
        // No usbLibrary is given here, so the session uses its own binding. Open fails cleanly and
        // no device is counted.
        TTeleComport session(std::move(parts));  // no box on this machine
        EXPECT_FALSE(session.Open());
        EXPECT_EQ(session.UsbCount(), 0);
    }
}
