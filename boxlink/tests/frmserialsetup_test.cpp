// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/frmserialsetup.h"

#include "boxlink/seriallink.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

using namespace boxlink;

namespace {

void onModal(std::function<void(TfrmSerialSetup*)> action)
{
    // Same helper as for the port dialog: queued before RunSerialSetup, it acts on the modal
    // dialog once its loop starts.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<TfrmSerialSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        action(dialog);
    });
}

}  // namespace

TEST(TfrmSerialSetup, ShowsTheLinkAndAppliesTheChoiceOnConfirm)
{
    SerialLink link;
    link.setPortName("COM2");
    // Code 9 shows as 19200, as the code table gives it. Data bits 8, stop bits 1 and no flow
    // control come from the link's defaults.
    link.setBaudCode(9);
    link.setParityCode(2);
    onModal([](TfrmSerialSetup* d) {
        EXPECT_EQ(d->cbPort->currentText(), QString("COM2"));
        EXPECT_EQ(d->cbBaudRate->currentText(), QString("19200"));
        EXPECT_EQ(d->cbDataBits->currentText(), QString("8"));
        EXPECT_EQ(d->cbStopBits->currentText(), QString("1"));
        EXPECT_EQ(d->cbParity->currentIndex(), 2);
        EXPECT_EQ(d->cbFlowControl->currentData().toInt(), int(QSerialPort::NoFlowControl));
        d->cbPort->setCurrentText("/dev/ttyUSB0");
        d->cbBaudRate->setCurrentText("115200");
        // Combo indexes equal the stored codes: data index 2, stop index 2, parity index 0. The
        // rate 115200 becomes code 13.
        d->cbDataBits->setCurrentIndex(2);
        d->cbStopBits->setCurrentIndex(2);
        d->cbParity->setCurrentIndex(0);
        d->cbFlowControl->setCurrentIndex(1);
        d->btnOk->click();
    });
    ASSERT_TRUE(RunSerialSetup(link));
    // SerialSettings holds port name, baud code, data-bits code, stop-bits code and parity code,
    // in that order.
    EXPECT_EQ(link.settings(), (SerialSettings{"/dev/ttyUSB0", 13, 2, 2, 0}));
    EXPECT_EQ(link.flowControl(), QSerialPort::HardwareControl);
}

TEST(TfrmSerialSetup, CancelLeavesTheLinkAsItWas)
{
    SerialLink link;
    link.setPortName("COM1");
    onModal([](TfrmSerialSetup* d) {
        d->cbPort->setCurrentText("COM4");
        d->cbBaudRate->setCurrentIndex(0);
        d->btnCancel->click();
    });
    EXPECT_FALSE(RunSerialSetup(link));
    // Cancel keeps the set port name and the default codes 7, 3, 0, 0 (9600 baud, 8 data bits, one
    // stop bit, code 0 parity).
    EXPECT_EQ(link.settings(), (SerialSettings{"COM1", 7, 3, 0, 0}));
}
