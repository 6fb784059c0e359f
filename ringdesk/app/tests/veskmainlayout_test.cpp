// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's layout customisation: saving and restoring sizes, fonts and colours, the reset
// branch, the mouse chords and the keyboard nudging (offscreen).
#include "common/inifile.h"
#include "common/qtfontcolor.h"
#include "common/tranlang.h"
#include "deskdatatest.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/layouthooks.h"
#include "ringdesk/app/statuspanels.h"
#include "ringdesk/app/veskmainlayout.h"
#include "ringdesk/core/datamodule.h"
#include "ui_frmveskmain.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LayoutTest : public DeskDataTest {
protected:
    // Each test starts from the window as designed, on the embedded file.
    void SetUp() override
    {
        // Captions and messages compared below are the Chinese ones.
        useChinese();
        ASSERT_NO_FATAL_FAILURE(openDatabase(SqlEngine::Sqlite));
        // Both sections are erased so no saved layout or choice from an earlier test is restored.
        EraseIniSection("frmVeskMain");
        EraseIniSection("frmVeskMain.Window");
        // Messages are recorded and answered from m_answers; when nothing is scripted, the
        // defaultAnswer override answers OK.
        answerMessages();
        ASSERT_NO_FATAL_FAILURE(openDataModule());
    }
    void TearDown() override
    {
        // The window is destroyed before the base teardown releases the data module it uses.
        m_window.reset();
        DeskDataTest::TearDown();
    }
    // A question too is answered OK when the test has scripted nothing.
    int defaultAnswer(int) const override { return IDOK; }

    // A new window (the previous one closed), restored at its creation as the program does.
    TfrmVeskMain& openWindow()
    {
        // The previous window closes first, so the new one is restored from whatever the old one
        // wrote.
        m_window.reset();
        VeskMainHooks hooks;
        // Layout hooks go in before the window takes ownership of the hooks by move.
        installLayoutHooks(hooks);
        m_window = std::make_unique<TfrmVeskMain>(*m_dm, std::move(hooks));
        m_window->isActiveForm = [] { return false; };
        // The window's clock is m_now, so tests set the running time by assigning it.
        m_window->now = [this] { return m_now; };
        // Ending the program only counts, so the test keeps running.
        m_window->exitProgram = [this] { ++m_exits; };
        // Each caption question is recorded as "prompt|current text", and the answer comes from
        // the scripted inputs.
        m_window->inputText = [this](QString& text, const QString& prompt, const QString&) {
            m_prompts << prompt + u'|' + text;
            return nextInput(text);
        };
        VeskMainLayout& layout = VeskMainLayout::of(*m_window);
        // Counts every font question; with no font scripted it reports Cancel and changes nothing.
        layout.chooseFont = [this](QFont& font, QWidget*) {
            ++m_fontAsked;
            if (!m_font)
                return false;
            font = *m_font;
            return true;
        };
        // The same for colours, where an invalid m_color means Cancel.
        layout.chooseColor = [this](QColor& color, QWidget*) {
            ++m_colorAsked;
            if (!m_color.isValid())
                return false;
            color = m_color;
            return true;
        };
        m_window->show();
        // Lets the restore and any pending layout work finish before the test looks at sizes.
        QCoreApplication::processEvents();
        return *m_window;
    }
    QWidget* control(const char* name) { return m_window->findChild<QWidget*>(QString::fromLatin1(name)); }
    // Where a click on a control lands (a scroll area's viewport).
    static QWidget* clickTarget(QWidget* w)
    {
        // Scroll areas take clicks on their viewport, not on the frame.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            return area->viewport();
        return w;
    }
    std::string ini(const char* section, const std::string& key)
    {
        return ReadIniString(section, key, "<none>");
    }

    std::unique_ptr<TfrmVeskMain> m_window;
    QStringList m_prompts;
    std::optional<QFont> m_font;
    QColor m_color;
    int m_fontAsked = 0;
    int m_colorAsked = 0;
    int m_exits = 0;
    // The window's start time; the running-time test counts from it.
    QDateTime m_now{QDate(2026, 12, 13), QTime(8, 0, 0)};
};

TEST_F(LayoutTest, SavedSizesFontsAndColoursComeBackInTheNextWindow)
{
    TfrmVeskMain& w = openWindow();
    QFont chosen(QStringLiteral("DejaVu Sans"));
    chosen.setPointSize(14);
    chosen.setBold(true);
    m_font = chosen;
    // Left click with Alt+Ctrl asks for a font, and right click with Alt+Ctrl asks for a colour.
    QTest::mouseClick(control("Label1"), Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier);
    QTest::mouseClick(clickTarget(control("DBGrid1")), Qt::LeftButton, Qt::AltModifier | Qt::ControlModifier);
    m_color = QColor(0x12, 0x34, 0x56);
    QTest::mouseClick(control("DBEdit2"), Qt::RightButton, Qt::AltModifier | Qt::ControlModifier);
    QTest::mouseClick(control("Panel6"), Qt::RightButton, Qt::AltModifier | Qt::ControlModifier);
    // Chosen fonts and colours are written at once, with or without a saved layout.
    EXPECT_EQ(ini("frmVeskMain", "DBEdit2.Color"), std::to_string(0x563412));
    EXPECT_NE(ini("frmVeskMain", "Label1.Font"), "<none>");

    w.resize(1000, 660);
    w.move(30, 40);
    QCoreApplication::processEvents();
    // Taken before saving, so the saved Panel3 width can be compared with the layout the window
    // actually had.
    const WindowLayout saved = VeskMainLayout::of(w).currentLayout();
    w.ui->ASaveLayout->trigger();
    EXPECT_EQ(ini("frmVeskMain.Window", "Width"), "1000");
    EXPECT_EQ(ini("frmVeskMain.Window", "Left"), "30");
    EXPECT_EQ(ini("frmVeskMain.Window", "Panel3.Width"), std::to_string(saved.panel3Width));
    // Saving sets the flag that later restores depend on.
    EXPECT_TRUE(ReadIniBool("frmVeskMain", "LayoutSaved", false));
    // An area size edited in the file comes back too.
    WriteIniInteger("frmVeskMain.Window", "Panel2.Height", 280);

    // The new window restores size, position, the edited Panel2 height, fonts and colours as it is
    // created.
    TfrmVeskMain& again = openWindow();
    EXPECT_EQ(again.size(), QSize(1000, 660));
    EXPECT_EQ(again.pos(), QPoint(30, 40));
    EXPECT_EQ(again.ui->Panel2->height(), 280);
    for (const char* name : {"Label1", "DBGrid1"}) {
        const QFont f = control(name)->font();
        EXPECT_EQ(f.family(), "DejaVu Sans") << name;
        EXPECT_EQ(f.pointSize(), 14) << name;
        EXPECT_TRUE(f.bold()) << name;
    }
    EXPECT_EQ(VeskMainLayout::colorOf(control("DBEdit2")), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(VeskMainLayout::colorOf(control("Panel6")), QColor(0x12, 0x34, 0x56));
    // DBEdit3 was never clicked, showing that a colour applies only to its own control.
    EXPECT_NE(VeskMainLayout::colorOf(control("DBEdit3")), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(LayoutTest, RestoreWithoutASavedLayoutErasesTheChoicesAndOffersToEnd)
{
    TfrmVeskMain& w = openWindow();
    m_color = Qt::yellow;
    QTest::mouseClick(control("DBEdit1"), Qt::RightButton, Qt::AltModifier | Qt::ControlModifier);
    ASSERT_NE(ini("frmVeskMain", "DBEdit1.Color"), "<none>");

    // The window's creation with nothing saved: nothing happens, the choice stays.
    openWindow();
    // Creating a window with nothing saved leaves the earlier choice in place and asks nothing.
    EXPECT_NE(ini("frmVeskMain", "DBEdit1.Color"), "<none>");
    EXPECT_TRUE(m_messages.isEmpty());

    // The command: everything erased, then the question; Cancel keeps the program running.
    m_answers = {IDCANCEL};
    // With no saved layout, the command erases the choices and then asks. The scripted Cancel
    // keeps the program running.
    m_window->ui->ARestoreLayout->trigger();
    EXPECT_EQ(ini("frmVeskMain", "DBEdit1.Color"), "<none>");
    EXPECT_EQ(m_messages, QStringList{"需要重新启动来到管理程序"});
    EXPECT_EQ(m_exits, 0);
    // Nothing is scripted now, so the default answer OK ends the program and the exit counter
    // reaches 1.
    m_window->ui->ARestoreLayout->trigger();
    EXPECT_EQ(m_exits, 1);

    // Once saved, the command restores and never asks.
    m_messages.clear();
    m_window->ui->ASaveLayout->trigger();
    m_window->resize(700, 500);
    // The restore puts back the saved size, undoing the resize to 700 by 500.
    m_window->ui->ARestoreLayout->trigger();
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_NE(m_window->size(), QSize(700, 500));
    (void)w;
}

TEST_F(LayoutTest, UnreadableFontOrColourKeepsTheDesignedOne)
{
    openWindow();
    const QFont designedFont = control("Label2")->font();
    const QColor designedColor = VeskMainLayout::colorOf(control("DBEdit4"));
    // With the flag set, the restore reads the entries; the unreadable ones must leave the
    // designed font and colour.
    WriteIniBool("frmVeskMain", "LayoutSaved", true);
    WriteIniString("frmVeskMain", "Label2.Font", "not a font");
    WriteIniString("frmVeskMain", "DBEdit4.Color", "bluish");
    openWindow();
    EXPECT_EQ(control("Label2")->font(), designedFont);
    EXPECT_EQ(VeskMainLayout::colorOf(control("DBEdit4")), designedColor);
}

TEST_F(LayoutTest, EachChordActsOnlyWithItsExactKeysAndControls)
{
    const auto shiftAltCtrl = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    const auto altCtrl = Qt::AltModifier | Qt::ControlModifier;
    struct Case {
        const char* control;
        Qt::MouseButton button;
        Qt::KeyboardModifiers held;
        const char* effect;  // caption, font, colour or none
    };
    const Case cases[] = {
        {"Label3", Qt::LeftButton, shiftAltCtrl, "caption"},
        {"Panel10", Qt::LeftButton, shiftAltCtrl, "caption"},
        {"DBEdit1", Qt::LeftButton, shiftAltCtrl, "none"},  // captions are for labels and panels
        {"DBText1", Qt::LeftButton, shiftAltCtrl, "none"},
        {"Memo2", Qt::LeftButton, altCtrl, "font"},
        {"edRecorder", Qt::LeftButton, altCtrl, "font"},
        {"Label3", Qt::RightButton, altCtrl, "colour"},
        {"DBGrid2", Qt::RightButton, altCtrl, "colour"},
        {"Label3", Qt::LeftButton, Qt::ControlModifier, "none"},
        {"Label3", Qt::LeftButton, altCtrl | Qt::MetaModifier, "none"},
        {"Label3", Qt::RightButton, shiftAltCtrl, "none"},
        {"Label3", Qt::MiddleButton, altCtrl, "none"},
        {"Panel2", Qt::LeftButton, altCtrl, "none"},  // not a customisable control
    };
    openWindow();
    m_inputs = {};
    m_font = QFont(QStringLiteral("DejaVu Serif"), 20);
    m_color = Qt::green;
    for (const Case& c : cases) {
        QWidget* w = control(c.control);
        ASSERT_NE(w, nullptr) << c.control;
        // Counters are taken before each click. The effect is named by whichever counter grew,
        // checked as caption, then font, then colour.
        const int prompts = m_prompts.size(), fonts = m_fontAsked, colours = m_colorAsked;
        // Refilled on every case because each caption question consumes one input.
        m_inputs = {QStringLiteral("新名称")};
        QTest::mouseClick(clickTarget(w), c.button, c.held);
        const QString effect = m_prompts.size() > prompts ? "caption"
                               : m_fontAsked > fonts      ? "font"
                               : m_colorAsked > colours   ? "colour"
                                                          : "none";
        EXPECT_EQ(effect, c.effect) << c.control << " " << int(c.held) << " " << int(c.button);
        if (effect == "caption") {
            EXPECT_EQ(static_cast<QLabel*>(w)->text(), "新名称");
            // The prompt is followed by "|" and the caption the control had before.
            EXPECT_TRUE(m_prompts.last().startsWith("请输入修改的名称|"));
        }
        if (effect == "font") {
            EXPECT_EQ(w->font().family(), "DejaVu Serif");
        }
        if (effect == "colour") {
            EXPECT_EQ(VeskMainLayout::colorOf(w), QColor(Qt::green));
        }
    }
}

TEST_F(LayoutTest, KeyboardNudgesMoveAndSizeFieldsWithTheirCaptions)
{
    TfrmVeskMain& w = openWindow();
    QWidget* edit = control("DBEdit1");
    QWidget* label = control("Label1");
    QWidget* neighbour = control("DBEdit2");
    const QRect edit0 = edit->geometry(), label0 = label->geometry(), neighbour0 = neighbour->geometry();
    const auto shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    const auto shiftAltCtrl = shiftCtrl | Qt::AltModifier;

    // Shift+Ctrl arrows move by one pixel, so Right then Down twice gives (1, 2), and the caption
    // label moves with the field.
    QTest::keyClick(edit, Qt::Key_Right, shiftCtrl);
    QTest::keyClick(edit, Qt::Key_Down, shiftCtrl);
    QTest::keyClick(edit, Qt::Key_Down, shiftCtrl);
    EXPECT_EQ(edit->geometry(), edit0.translated(1, 2));
    EXPECT_EQ(label->geometry(), label0.translated(1, 2));
    // Shift+Alt+Ctrl resizes instead: Right makes it 1 wider and Up 1 lower, while the position
    // and the label stay put.
    QTest::keyClick(edit, Qt::Key_Right, shiftAltCtrl);  // wider
    QTest::keyClick(edit, Qt::Key_Up, shiftAltCtrl);     // lower
    EXPECT_EQ(edit->geometry(), QRect(edit0.topLeft() + QPoint(1, 2), edit0.size() + QSize(1, -1)));
    EXPECT_EQ(label->geometry(), label0.translated(1, 2));
    // Ctrl alone and Shift+Ctrl with a non-arrow key are not chords, so the field does not move.
    QTest::keyClick(edit, Qt::Key_Left, Qt::ControlModifier);  // not a chord: stays
    QTest::keyClick(edit, Qt::Key_X, shiftCtrl);
    EXPECT_EQ(edit->pos(), edit0.topLeft() + QPoint(1, 2));
    QCoreApplication::processEvents();
    EXPECT_EQ(neighbour->geometry(), neighbour0);  // the rest of the panel stays

    QWidget* memo = control("DBMemo1");
    const QPoint memo0 = memo->pos(), memoLabel0 = control("Label9")->pos();
    // The memo moves with its own caption label, Label9.
    QTest::keyClick(memo, Qt::Key_Left, shiftCtrl);
    EXPECT_EQ(memo->pos(), memo0 + QPoint(-1, 0));
    EXPECT_EQ(control("Label9")->pos(), memoLabel0 + QPoint(-1, 0));

    // The plain edits move and size the whole window.
    const QRect window0 = w.geometry();
    // These two edits act on the window: the move shifts it 1 left, and Shift+Alt+Ctrl Down makes
    // it 1 taller.
    QTest::keyClick(control("edRecorder"), Qt::Key_Left, shiftCtrl);
    QTest::keyClick(control("edOperater"), Qt::Key_Down, shiftAltCtrl);
    EXPECT_EQ(w.geometry().topLeft(), window0.topLeft() + QPoint(-1, 0));
    EXPECT_EQ(w.height(), window0.height() + 1);

    // A moved field still ends 10 pixels before its panel's right edge when the panel is resized.
    w.ui->Panel3->setFixedWidth(w.ui->Panel3->width() + 40);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->x() + edit->width(), w.ui->Panel3->width() - 10);
    EXPECT_EQ(memo->x() + memo->width(), w.ui->Panel3->width() - 10);
    EXPECT_EQ(memo->y() + memo->height(), w.ui->Panel3->height() - 8);
}

TEST_F(LayoutTest, RunningTimeWrapsAfterADayAndTheMemoButtonShowsTheLog)
{
    TfrmVeskMain& w = openWindow();  // started at 08:00:00
    const struct {
        QDateTime at;
        int panel;
        QString shown;
    } clicks[] = {
        {m_now.addSecs(3723), 1, "已连续运行时间 01:02:03"},
        {m_now.addDays(1).addSecs(65), 2, "已连续运行时间 00:01:05"},  // hours wrap after a day
        {m_now.addSecs(10), 4, ""},                                    // further right: empties it
    };
    // Clicks on panels 1 and 2 show the time since the start: 3723 s is 01:02:03, and a day plus
    // 65 s shows 00:01:05. A click on panel 4 empties panel 5.
    for (const auto& c : clicks) {
        m_now = c.at;
        emit w.StatusBar1->panelClicked(c.panel);
        EXPECT_EQ(w.StatusBar1->text(5), c.shown);
    }
    EXPECT_FALSE(w.ui->Memo1->isVisible());
    // The memo button toggles the log memo, which starts hidden.
    w.ui->btnMemo->click();
    EXPECT_TRUE(w.ui->Memo1->isVisible());
    w.ui->btnMemo->click();
    EXPECT_FALSE(w.ui->Memo1->isVisible());
}

}  // namespace
