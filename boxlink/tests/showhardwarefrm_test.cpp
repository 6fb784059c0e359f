// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/showhardwarefrm.h"

#include "boxsimprocess.h"
#include "testing/waitfor.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

TEST(TshowhardwareFrm, ShowsTheVersionTextTheBoxSendsAtPowerUp)
{
    BoxSimProcess sim;
    ASSERT_TRUE(sim.started());
    TshowhardwareFrm window;
    EXPECT_EQ(window.windowTitle(), QString("显示来电盒版本"));
    EXPECT_EQ(window.Label1->text(), QString("请拔下来电盒电源再重新接上"));
    EXPECT_TRUE(window.Edit1->isReadOnly());
    ASSERT_TRUE(window.openPort(sim.devicePath()));
    // A call record comes before the version text, so the form must skip bytes that are not the
    // version.
    ASSERT_TRUE(sim.command("call 88886666 05011234"));  // noise before the text
    ASSERT_TRUE(sim.command("version V3.01 2009"));
    ASSERT_TRUE(waitFor([&] { return !window.versionText().isEmpty(); }, 3000));
    EXPECT_EQ(window.versionText(), QString("V3.01 2009"));
    // Once the version arrives, the label asking to replug the power is cleared.
    EXPECT_TRUE(window.Label1->text().isEmpty());
    window.closePort();
}

TEST(TshowhardwareFrm, APortThatCannotOpenIsNamedInTheLabel)
{
    TshowhardwareFrm window;
    // COM0 does not open here; the failure shows in the label with the port name, and no version
    // is set.
    EXPECT_FALSE(window.openPort("COM0"));
    EXPECT_TRUE(window.Label1->text().contains("COM0"));
    EXPECT_TRUE(window.versionText().isEmpty());
}
