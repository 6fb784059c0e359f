// SPDX-License-Identifier: GPL-3.0-or-later
// The dial window against the box session on the simulated box, and its own rules against a stand-in.
#include "boxlink/ui/dialupform.h"

#include "boxlink/dialline.h"
#include "boxlink/portsettings.h"
#include "boxlink/clientsessionpolicy.h"
#include "boxlink/telecomport.h"
#include "boxsimprocess.h"
#include "platform/ch375fake.h"
#include "sessionfakes.h"
#include "ui_dialupform.h"

#include "common/inifile.h"

#include "testing/waitfor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace boxlink;
using namespace sessiontest;

namespace {

// These are the status texts the window shows when the line check finds the handset down, and
// while dialing.
const QString kAskForHandset = QStringLiteral("没有拨号音！请摘机");
const QString kDialing = QStringLiteral("正在拨号......");

// The client's box session on the simulated box.
class DialWindowOnBox : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The port-name setting points at the simulator's pseudo-terminal, so TTeleComport opens
        // the simulated box. Every other part it needs is a fake owned by the fixture.
        ASSERT_TRUE(sim.started());
        names = portSettingNames(1033);
        store.values[names.portName] = sim.devicePath();
        TeleComportParts parts;
        parts.policy = &policy;
        parts.settingsStore = &store;
        parts.settingNames = names;
        parts.usbLibrary = &usb;
        parts.ui = &ui;
        parts.owner = &owner;
        box = std::make_unique<TTeleComport>(std::move(parts));
        box->Open();
        ASSERT_TRUE(box->Port().isOpen());
        line = std::make_unique<TeleComportDialLine>(*box);
    }

    ClientSessionPolicy policy;

    // received() with its default 0 still takes one pass. This counts exact matches among every
    // frame received so far.
    int linesReceived(const QString& frame) { return static_cast<int>(sim.received().count(frame)); }

    // Dials 88886666 on a ready line and waits until the box has the dial command.
    void dialOnReadyLine(TdialupForm& window)
    {
        // No "line" command comes first, so the dial is expected to follow the click at once and
        // start the count-down.
        window.ui->Edit1->setText(QStringLiteral("88886666"));
        window.ui->Button1->click();
        ASSERT_TRUE(sim.waitReceived(QStringLiteral("rx D1 88886666"), 3000));
        ASSERT_TRUE(window.Timer2.isActive());
    }

    BoxSimProcess sim;
    PortSettingNames names;
    MemoryStore store;
    platform::FakeCh375Library usb;
    FakeUi ui;
    FakeOwner owner;
    // box and line are declared after the parts they point to, so they are destroyed first. line
    // goes before box because it holds a reference to *box.
    std::unique_ptr<TTeleComport> box;
    std::unique_ptr<TeleComportDialLine> line;
};

// A line that answers as told and records what it was asked.
class ScriptedLine : public DialLine {
public:
    // lineState 0 is the ready line in these tests. Dial always reports 0, and calls records each
    // request in order.
    int CheckLine() override
    {
        calls << QStringLiteral("CheckLine");
        return lineState;
    }
    int Dial(const QString& digits) override
    {
        calls << QStringLiteral("Dial ") + digits;
        return 0;
    }
    int lineState = 0;
    QStringList calls;
};

}  // namespace

TEST_F(DialWindowOnBox, WaitsForTheHandsetThenDialsAtTheNextCheck)
{
    // With the handset down, the click only checks the line. Timer1 keeps checking and the
    // count-down has not started. The spaces around the number are trimmed before it is sent.
    ASSERT_TRUE(sim.command(QStringLiteral("line 1")));  // handset on hook
    TdialupForm window(*line);
    window.show();
    window.ui->Edit1->setText(QStringLiteral("  88886666 "));
    window.ui->Button1->click();
    EXPECT_EQ(window.statusText(), kAskForHandset);
    EXPECT_TRUE(window.Timer1.isActive());
    EXPECT_FALSE(window.Timer2.isActive());

    // The check repeats on its own while the handset stays down.
    ASSERT_TRUE(waitFor([&] { return linesReceived(QStringLiteral("rx D0")) >= 2; }, 5000));
    EXPECT_EQ(window.statusText(), kAskForHandset);
    EXPECT_EQ(linesReceived(QStringLiteral("rx D1 88886666")), 0);

    ASSERT_TRUE(sim.command(QStringLiteral("line 0")));  // lifted
    ASSERT_TRUE(sim.waitReceived(QStringLiteral("rx D1 88886666"), 5000));
    // The dial is sent before the window switches timers, so the switch is awaited separately. The
    // count-down starts at 30.
    ASSERT_TRUE(waitFor([&] { return window.Timer2.isActive(); }, 3000));
    EXPECT_FALSE(window.Timer1.isActive());
    EXPECT_EQ(window.statusText(), kDialing);
    EXPECT_EQ(window.dialledNumber(), QStringLiteral("88886666"));
    EXPECT_EQ(window.ui->TrackBar1->value(), 30);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(DialWindowOnBox, CancelWhileWaitingKeepsTheWindowOpenAndStopsTheChecks)
{
    ASSERT_TRUE(sim.command(QStringLiteral("line 1")));
    TdialupForm window(*line);
    window.show();
    window.ui->Edit1->setText(QStringLiteral("88886666"));
    window.ui->Button1->click();
    ASSERT_TRUE(window.Timer1.isActive());

    // Cancel while waiting does not stop Timer1 itself. The next tick sees the cancel, stops it,
    // and clears the status, leaving the window and the number as they were.
    window.ui->Button2->click();
    EXPECT_TRUE(window.isVisible());
    window.Timer1Timer();  // the next tick sees the cancel
    EXPECT_FALSE(window.Timer1.isActive());
    EXPECT_TRUE(window.statusText().isEmpty());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ui->Edit1->text(), QStringLiteral("88886666"));
    EXPECT_EQ(linesReceived(QStringLiteral("rx D1 88886666")), 0);

    // Idle again: cancel now closes.
    window.ui->Button2->click();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DialWindowOnBox, TheCountDownClosesTheWindowAfterThirtySeconds)
{
    TdialupForm window(*line);
    window.show();
    dialOnReadyLine(window);
    // Each tick lowers the count by one. After 29 ticks it is 1 and the window stays open; the
    // 30th reaches 0 and closes it.
    window.Timer2.stop();  // the test gives the seconds itself
    for (int second = 1; second < 30; ++second)
        window.Timer2Timer();
    EXPECT_EQ(window.ui->TrackBar1->value(), 1);
    EXPECT_TRUE(window.isVisible());
    window.Timer2Timer();
    EXPECT_EQ(window.ui->TrackBar1->value(), 0);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(DialWindowOnBox, CancelDuringTheCountDownClosesTheWindow)
{
    TdialupForm window(*line);
    window.show();
    dialOnReadyLine(window);
    // Cancel during the count-down closes the window and stops Timer2 at once.
    window.ui->Button2->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.Timer2.isActive());
}

TEST_F(DialWindowOnBox, ShowDialWindowShowsTheNumberModallyAndDialsThroughTheSession)
{
    QString shownNumber;
    bool modal = false;
    // ShowDialWindow does not return until the modal window closes, so the checks run from a
    // zero-delay timer that fires inside its event loop. The ASSERT_NE there leaves only the
    // lambda.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<TdialupForm*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        modal = window->isModal();
        shownNumber = window->ui->Edit1->text();
        window->ui->Button1->click();
        window->ui->Button2->click();  // during the count-down: closes
    });
    ShowDialWindow(*box, QStringLiteral("02088887777"), nullptr);
    EXPECT_TRUE(modal);
    EXPECT_EQ(shownNumber, QStringLiteral("02088887777"));
    EXPECT_TRUE(sim.waitReceived(QStringLiteral("rx D1 02088887777"), 3000));
    // No modal widget remains once ShowDialWindow has returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(DialWindow, EnterInTheNumberDialsOnceAndBlanksDoNothing)
{
    struct Case {
        QString text;
        QStringList calls;
    };
    // Return dials just as the button does. Only the outer blanks are trimmed, so the inner space
    // stays in the digits. A number that is blank or empty calls nothing and starts no timer.
    const std::vector<Case> cases = {
        {QStringLiteral(" 8888 6666 "), {QStringLiteral("CheckLine"), QStringLiteral("Dial 8888 6666")}},
        {QStringLiteral("    "), {}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ScriptedLine line;
        TdialupForm window(line);
        window.show();
        window.ui->Edit1->setText(c.text);
        QTest::keyClick(window.ui->Edit1, Qt::Key_Return);
        EXPECT_EQ(line.calls.join(u'|').toStdString(), c.calls.join(u'|').toStdString());
        EXPECT_EQ(window.Timer2.isActive(), !c.calls.isEmpty());
        EXPECT_FALSE(window.Timer1.isActive());
        EXPECT_TRUE(window.isVisible());
        if (c.calls.isEmpty()) {
            EXPECT_TRUE(window.statusText().isEmpty());
        }
    }
}

TEST(DialWindow, AFailedDialStillCountsDown)
{
    class RefusingLine : public ScriptedLine {
    public:
        // The refusal is still recorded in calls before -1 is returned.
        int Dial(const QString& digits) override
        {
            ScriptedLine::Dial(digits);
            return -1;
        }
    } line;
    TdialupForm window(line);
    window.ui->Edit1->setText(QStringLiteral("123"));
    window.ui->Button1->click();
    // A failed dial still shows the dialing text and starts the 30-second count-down.
    EXPECT_EQ(window.statusText(), kDialing);
    EXPECT_EQ(window.ui->TrackBar1->value(), 30);
    EXPECT_TRUE(window.Timer2.isActive());
}

TEST(DialWindow, TheSavedPositionIsUsedTheNextTime)
{
    // Erasing the section first keeps a position saved by an earlier run from passing the test.
    EraseIniSection("Dialup");
    ScriptedLine line;
    {
        // The block ends this window before the saved values are read. Dialup_TOP holds y and
        // Dialup_left holds x.
        TdialupForm window(line);
        window.show();
        window.move(123, 87);
        window.SavePositionClick();
    }
    EXPECT_EQ(ReadIniInteger("Dialup", "Dialup_TOP", -1), 87);
    EXPECT_EQ(ReadIniInteger("Dialup", "Dialup_left", -1), 123);
    TdialupForm again(line);
    again.show();
    EXPECT_EQ(again.pos(), QPoint(123, 87));
}

TEST(DialWindow, ACommonNumberGoesInFrontOfTheNumber)
{
    struct Case {
        const char* name;
        // An empty picker disables the menu item, and triggering it then leaves the number as it
        // is. A picked phrase goes in front of the number; a picker returning false leaves it
        // unchanged. Nothing is dialled either way.
        PhrasePicker picker;
        bool enabled;
        QString result;
    };
    const std::vector<Case> cases = {
        {"no phrases feature", {}, false, QStringLiteral("88886666")},
        {"picked",
         [](QString& p) {
             p = QStringLiteral("9,");
             return true;
         },
         true, QStringLiteral("9,88886666")},
        {"nothing picked",
         [](QString& p) {
             p = QStringLiteral("9,");
             return false;
         },
         true, QStringLiteral("88886666")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLine line;
        TdialupForm window(line, nullptr, c.picker);
        window.ui->Edit1->setText(QStringLiteral("88886666"));
        EXPECT_EQ(window.ui->miAddPhrase->isEnabled(), c.enabled);
        window.ui->miAddPhrase->trigger();
        EXPECT_EQ(window.ui->Edit1->text(), c.result);
        EXPECT_TRUE(line.calls.isEmpty());
    }
}

TEST(DialWindow, TheWindowAndTheNumberShareThePopupMenu)
{
    ScriptedLine line;
    TdialupForm window(line);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("回拨"));
    const QList<QAction*> items = window.ui->PopupMenu1->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("保存窗口位置"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("添加常用号码"));
    // The window and the number field both emit customContextMenuRequested, and each opens the
    // same two-item menu.
    for (QWidget* from : {static_cast<QWidget*>(&window), static_cast<QWidget*>(window.ui->Edit1)}) {
        EXPECT_EQ(from->contextMenuPolicy(), Qt::CustomContextMenu);
        emit from->customContextMenuRequested(QPoint(5, 5));
        EXPECT_TRUE(window.ui->PopupMenu1->isVisible());
        window.ui->PopupMenu1->hide();
    }
}

TEST(DialWindow, TheNumberAndTheCountDownHaveLabelsThatFollowTheCount)
{
    ScriptedLine line;
    TdialupForm window(line);
    window.show();
    // A label counts as belonging to a control when that control is its buddy; if several match,
    // the last one found is kept.
    for (QWidget* control : {static_cast<QWidget*>(window.ui->Edit1), static_cast<QWidget*>(window.ui->TrackBar1)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        QLabel* label = nullptr;
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->buddy() == control)
                label = l;
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_FALSE(label->text().trimmed().isEmpty());
    }
    // Label9 shows the count: it contains 0 before any dial, 30 after the click, and 29 after one
    // tick.
    EXPECT_TRUE(window.ui->Label9->text().contains(QStringLiteral("0"))) << window.ui->Label9->text().toStdString();
    window.ui->Edit1->setText(QStringLiteral("123"));
    window.ui->Button1->click();
    EXPECT_TRUE(window.ui->Label9->text().contains(QStringLiteral("30")));
    window.Timer2Timer();
    EXPECT_TRUE(window.ui->Label9->text().contains(QStringLiteral("29"))) << window.ui->Label9->text().toStdString();
}
