// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/portname.h"

#include <gtest/gtest.h>

using namespace boxlink;

TEST(PortName, UsbAndCom0AreRecognisedWithoutRegardToCase)
{
    EXPECT_TRUE(isUsbPortName("USB"));
    EXPECT_TRUE(isUsbPortName("usb"));
    // isUsbPortName accepts only the whole word USB in any case, so COM0 and USB1 fail.
    // isUsbOrCom0 also accepts COM0, and the empty name fails both.
    EXPECT_FALSE(isUsbPortName("COM0"));
    EXPECT_FALSE(isUsbPortName("USB1"));
    EXPECT_TRUE(isUsbOrCom0("com0"));
    EXPECT_TRUE(isUsbOrCom0("Usb"));
    EXPECT_FALSE(isUsbOrCom0("COM1"));
    EXPECT_FALSE(isUsbOrCom0(""));
}

TEST(PortName, ComNamesMapToTtySAndPathsPassUnchanged)
{
    const struct {
        const char* name;
        const char* device;
        int comNumber;
        int shared;
    } cases[] = {
        {"COM1", "/dev/ttyS0", 1, 1},
        {"com3", "/dev/ttyS2", 3, 3},
        {"COM12", "/dev/ttyS11", 12, 12},
        {"COM0", "COM0", 0, 0},
        {"COMX", "COMX", -1, kOtherPortNumber},
        {"COM", "COM", -1, kOtherPortNumber},
        {"/dev/ttyS4", "/dev/ttyS4", -1, 5},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", -1, kOtherPortNumber},
        {"/dev/pts/7", "/dev/pts/7", -1, kOtherPortNumber},
    };
    // COMn maps to /dev/ttySn-1, e.g. COM3 to /dev/ttyS2, and COM0 and other names pass unchanged.
    // comPortNumber is -1 without a number after COM. sharedPortNumber maps /dev/ttyS4 to 5 (index
    // plus one), and names it cannot number to kOtherPortNumber.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(devicePathForPortName(c.name), QString(c.device));
        EXPECT_EQ(comPortNumber(c.name), c.comNumber);
        EXPECT_EQ(sharedPortNumber(c.name), c.shared);
    }
}
