// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/frmcomportsetup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

// Runs action on the modal dialog as soon as it is shown.
void onModal(std::function<void(TfrmComPortSetup*)> action)
{
    // The zero-delay timer fires only once an event loop runs, so it must be queued before the
    // call that opens the dialog modally. By then activeModalWidget is that dialog.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<TfrmComPortSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

}  // namespace

TEST(TfrmComPortSetup, PreselectionFollowsTheGivenName)
{
    // item is the index of the preselected radio button, or -1 for none. editShown says whether
    // the free-text edit is visible. COM1 to COM4 map to items 1 to 4 without regard to case, and
    // usb maps to 0. Any other nonempty name goes to item 5 with the name in the edit, and the
    // empty name selects nothing.
    const struct {
        const char* name;
        int item;
        bool editShown;
    } cases[] = {
        {"COM3", 3, false}, {"COM7", 5, true},       {"usb", 0, false}, {"COM1", 1, false},
        {"com4", 4, false}, {"/dev/pts/3", 5, true}, {"COMX", 5, true}, {"", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmComPortSetup dialog;
        dialog.setPortName(c.name);
        EXPECT_EQ(dialog.selectedItem(), c.item);
        EXPECT_EQ(dialog.LabeledEdit1->isVisibleTo(&dialog), c.editShown);
        // Confirm is enabled exactly when some item is selected.
        EXPECT_EQ(dialog.BitBtn1->isEnabled(), c.item >= 0);
        if (c.editShown) {
            EXPECT_EQ(dialog.LabeledEdit1->text(), QString(c.name));
        }
    }
}

TEST(TfrmComPortSetup, ControlsCarryTheirCaptions)
{
    TfrmComPortSetup dialog;
    // These captions are the untranslated built-in texts, since nothing here translates the
    // dialog.
    EXPECT_EQ(dialog.windowTitle(), QString("来电显示连接端口设置"));
    EXPECT_EQ(dialog.RadioGroup1->title(), QString("连接端口"));
    QStringList items;
    for (QAbstractButton* b : dialog.RadioGroup1Items->buttons())
        items << b->text();
    EXPECT_EQ(items, (QStringList{"USB", "COM1", "COM2", "COM3", "COM4", "其它"}));
    EXPECT_EQ(dialog.BitBtn1->text(), QString("确定"));
    EXPECT_EQ(dialog.BitBtn2->text(), QString("取消"));
}

TEST(TfrmComPortSetup, ClickingAnItemEnablesConfirmAndShowsTheEditOnlyForOther)
{
    TfrmComPortSetup dialog;
    // The empty name selects no item, so confirm starts disabled until a radio button is clicked.
    dialog.setPortName("");
    dialog.show();
    // mouseClick needs the dialog on screen, so it is shown and exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    ASSERT_FALSE(dialog.BitBtn1->isEnabled());
    QTest::mouseClick(dialog.RadioGroup1Items->button(5), Qt::LeftButton);
    EXPECT_TRUE(dialog.BitBtn1->isEnabled());
    EXPECT_TRUE(dialog.LabeledEdit1->isVisibleTo(&dialog));
    QTest::mouseClick(dialog.RadioGroup1Items->button(2), Qt::LeftButton);
    EXPECT_FALSE(dialog.LabeledEdit1->isVisibleTo(&dialog));
    // portName follows the selected item: item 2 gives COM2.
    EXPECT_EQ(dialog.portName(), QString("COM2"));
}

TEST(EditPortName, ConfirmReplacesTheNameAndCancelKeepsIt)
{
    QString name = "COM7";
    // EditPortName shows the dialog modally and returns when the queued action clicks a button.
    // Confirm writes the chosen name back into name and returns true.
    onModal([](TfrmComPortSetup* d) {
        d->RadioGroup1Items->button(0)->click();
        d->BitBtn1->click();
    });
    EXPECT_TRUE(EditPortName(name));
    EXPECT_EQ(name, QString("USB"));

    // Cancel returns false and leaves name as it was, even after another item was clicked.
    onModal([](TfrmComPortSetup* d) {
        d->RadioGroup1Items->button(4)->click();
        d->BitBtn2->click();
    });
    EXPECT_FALSE(EditPortName(name));
    EXPECT_EQ(name, QString("USB"));

    onModal([](TfrmComPortSetup* d) {
        d->RadioGroup1Items->button(5)->click();
        d->LabeledEdit1->setText("/dev/ttyUSB1");
        d->BitBtn1->click();
    });
    EXPECT_TRUE(EditPortName(name));
    EXPECT_EQ(name, QString("/dev/ttyUSB1"));
}

TEST(EditPortName, ConfirmingOtherWithAnEmptyEditGivesAnEmptyName)
{
    QString name = "COM7";
    bool prepared = false;
    // Without a click the dialog keeps its preselection. Clearing the edit and confirming
    // therefore yields an empty name. The third argument of EditPortName must be called with the
    // dialog's widget before the dialog runs.
    onModal([](TfrmComPortSetup* d) {
        d->LabeledEdit1->clear();
        d->BitBtn1->click();
    });
    EXPECT_TRUE(EditPortName(name, nullptr, [&](QWidget*) { prepared = true; }));
    EXPECT_TRUE(prepared);
    EXPECT_EQ(name, QString());
}
