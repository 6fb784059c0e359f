// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringwatch/frmzozovovorostate.h"

#include "common/inifile.h"
#include "common/tranlang.h"
#include "ringwatch/outputs/outputsettings.h"
#include "ringwatch/servicesettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Each test starts with no settings file at the service's path. Message boxes are routed into
// messages and answered with IDOK, so a validation message never blocks. TearDown restores the
// previous presenter.
class StateDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetIniFileName(ServiceSettings::kFileName);
        std::filesystem::remove(IniFileName());
        m_previous = SetMessagePresenter([this](const QString&, const QString& text, int) {
            messages << text;
            return int(IDOK);
        });
    }
    void TearDown() override { SetMessagePresenter(m_previous); }

    // Finds a child by object name. A missing control fails the test with that name in the
    // message.
    template <typename T> static T* control(QDialog& dialog, const char* name)
    {
        T* c = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    static void click(QDialog& dialog, const char* button) { control<QPushButton>(dialog, button)->click(); }
    static bool fileExists() { return std::filesystem::exists(IniFileName()); }

    QStringList messages;

private:
    MessagePresenter m_previous;
};

TEST_F(StateDialogTest, ControlsAndCaptions)
{
    TfrmZozoVovoroState dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmZozoVovoroState"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("状态设置"));
    auto* port = control<QLineEdit>(dialog, "SocketPort");
    EXPECT_EQ(port->toolTip(), QStringLiteral("默认为3825"));
    // The label's buddy is the port field, so its mnemonic focuses that field.
    EXPECT_EQ(control<QLabel>(dialog, "SocketPortLabel")->buddy(), port);
    EXPECT_EQ(control<QLabel>(dialog, "SocketPortLabel")->text(), QStringLiteral("Socket服务端口 "));
    // Captions are compared with their trailing spaces, so a change of padding fails this test.
    EXPECT_EQ(control<QCheckBox>(dialog, "UseSocket")->text(), QStringLiteral("启用Socket服务        "));
    EXPECT_EQ(control<QCheckBox>(dialog, "OpenComportAuto")->text(),
              QStringLiteral("自动打开来电管理COM端口    "));
    EXPECT_EQ(control<QCheckBox>(dialog, "SendNoAuto")->text(),
              QStringLiteral("有来电时自动发送给客户端      "));
    EXPECT_EQ(control<QLineEdit>(dialog, "ClientAddress")->toolTip(),
              QStringLiteral("如果是空，则所有的客户端都允许连接"));
    EXPECT_EQ(control<QPushButton>(dialog, "Button1")->text(), QStringLiteral("保存"));
    EXPECT_EQ(control<QPushButton>(dialog, "Button2")->text(), QStringLiteral("取消"));
}

TEST_F(StateDialogTest, FreshMachineShowsDefaultsAndSaveWritesAllFiveKeys)
{
    TfrmZozoVovoroState dialog;
    dialog.show();
    EXPECT_EQ(control<QLineEdit>(dialog, "SocketPort")->text(), QStringLiteral("3825"));
    EXPECT_TRUE(control<QCheckBox>(dialog, "UseSocket")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, "OpenComportAuto")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(dialog, "SendNoAuto")->isChecked());
    EXPECT_TRUE(control<QLineEdit>(dialog, "ClientAddress")->text().isEmpty());
    // Only showing the dialog writes nothing.
    EXPECT_FALSE(fileExists());

    click(dialog, "Button1");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
    ASSERT_TRUE(fileExists());
    // Save writes all five [System] keys even when none was changed. The "<missing>" default shows
    // which key is absent.
    for (const char* key : {"OpenComportAuto", "UseSocket", "SendNoAuto", "SocketPort", "ClientAddress"}) {
        EXPECT_NE(ReadIniString("System", key, "<missing>"), "<missing>") << key;
    }
    const ServiceSettings s = ServiceSettings::read();
    EXPECT_TRUE(s.useSocket);
    EXPECT_FALSE(s.openComportAuto);
    EXPECT_TRUE(s.sendNoAuto);
    EXPECT_EQ(s.socketPort, QStringLiteral("3825"));
}

TEST_F(StateDialogTest, OutputsPageSavesItsOwnSectionsKeepsSecretsHiddenAndTheFilePrivate)
{
    WriteIniString("MQTT", "Host", "broker.lan");
    WriteIniString("Webhook", "Secret", "old secret");
    {
        // The braces destroy the dialog before the file is read back, so the check sees only what
        // Save wrote.
        TfrmZozoVovoroState dialog;
        dialog.show();
        EXPECT_EQ(control<QLineEdit>(dialog, "Host")->text(), QStringLiteral("broker.lan"));
        // MaxRunning shows 4 with no key in the file.
        EXPECT_EQ(control<QSpinBox>(dialog, "MaxRunning")->value(), 4);
        for (const char* secret : {"Password", "Secret"})
            EXPECT_EQ(control<QLineEdit>(dialog, secret)->echoMode(), QLineEdit::Password) << secret;
        // A command line with quotes and a space inside must come back as one program entry,
        // unsplit.
        control<QLineEdit>(dialog, "Program1")->setText(QStringLiteral("/usr/bin/notify \"来电 提醒\""));
        control<QLineEdit>(dialog, "Password")->setText(QStringLiteral("pw"));
        control<QSpinBox>(dialog, "Port")->setValue(8883);
        click(dialog, "Button1");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    const OutputSettings s = OutputSettings::read();
    EXPECT_EQ(s.programs, QStringList{QStringLiteral("/usr/bin/notify \"来电 提醒\"")});
    EXPECT_EQ(s.mqttHost, QStringLiteral("broker.lan"));
    EXPECT_EQ(s.mqttPort, 8883);
    EXPECT_EQ(s.mqttPassword, QStringLiteral("pw"));
    // The secret field was left untouched, so Save keeps the old value instead of writing an empty
    // one.
    EXPECT_EQ(s.webhookSecret, QStringLiteral("old secret"));
    // The outputs' keys stay out of the service's own section.
    EXPECT_EQ(ReadIniString("System", "Host", "<missing>"), "<missing>");
    // The saved file must grant no read or write to group or others, since it holds passwords.
    EXPECT_EQ(QFileInfo(QString::fromStdString(IniFileName())).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(StateDialogTest, ShowsWhatTheFileHolds)
{
    ServiceSettings stored;
    stored.openComportAuto = true;
    stored.useSocket = false;
    stored.sendNoAuto = false;
    stored.socketPort = QStringLiteral("4001");
    stored.clientAddress = QStringLiteral("192.168.1.5;192.168.1.7");
    stored.write();
    TfrmZozoVovoroState dialog;
    dialog.show();
    EXPECT_EQ(control<QLineEdit>(dialog, "SocketPort")->text(), QStringLiteral("4001"));
    EXPECT_FALSE(control<QCheckBox>(dialog, "UseSocket")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(dialog, "OpenComportAuto")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(dialog, "SendNoAuto")->isChecked());
    EXPECT_EQ(control<QLineEdit>(dialog, "ClientAddress")->text(), stored.clientAddress);
    // The accessors report the loaded values without a save.
    EXPECT_FALSE(dialog.useSocket());
    EXPECT_FALSE(dialog.sendNoAuto());
}

TEST_F(StateDialogTest, PortBelowOneSaysInputErrorAndStaysOpen)
{
    TfrmZozoVovoroState dialog;
    dialog.show();
    control<QLineEdit>(dialog, "SocketPort")->setText(QStringLiteral("0"));
    click(dialog, "Button1");
    // A port of 0 is refused with the label's text in the message. The dialog stays open and no
    // key is written, not even the valid ones.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Socket服务端口  Input Error!")});
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(fileExists());
}

TEST_F(StateDialogTest, PortThatIsNoNumberSaysSoAndWritesNothing)
{
    TfrmZozoVovoroState dialog;
    dialog.show();
    control<QLineEdit>(dialog, "SocketPort")->setText(QStringLiteral("38a5"));
    click(dialog, "Button1");
    ASSERT_EQ(messages.size(), 1);
    // A non-numeric port is quoted back in the message as typed.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("'38a5'")));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(fileExists());
}

TEST_F(StateDialogTest, NcidPortAndLineAreSavedAndAWrongPortRefused)
{
    struct Case {
        const char* port;
        bool saved;
    } const cases[] = {{"3333", true}, {"0", true}, {"-1", false}, {"65536", false}, {"33x", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // The file is removed in each round, so fileExists reflects only this case's Save.
        std::filesystem::remove(IniFileName());
        messages.clear();
        TfrmZozoVovoroState dialog;
        dialog.show();
        // The defaults with no file are port "0" and line "-".
        EXPECT_EQ(control<QLineEdit>(dialog, "NcidPort")->text(), QStringLiteral("0"));
        EXPECT_EQ(control<QLineEdit>(dialog, "NcidLineId")->text(), QStringLiteral("-"));
        control<QLineEdit>(dialog, "NcidPort")->setText(QString::fromLatin1(c.port));
        control<QLineEdit>(dialog, "NcidLineId")->setText(QStringLiteral("前台"));
        click(dialog, "Button1");
        EXPECT_EQ(fileExists(), c.saved);
        if (c.saved) {
            const ServiceSettings s = ServiceSettings::read();
            EXPECT_EQ(s.ncidPort, QString::fromLatin1(c.port).toInt());
            EXPECT_EQ(s.ncidLineId, QStringLiteral("前台"));
        } else {
            EXPECT_EQ(messages, QStringList{QStringLiteral("NCID服务端口（0为不启用） Input Error!")});
            EXPECT_TRUE(dialog.isVisible());
        }
    }
}

TEST_F(StateDialogTest, CancelAndCloseWriteNothing)
{
    // The Cancel button and a plain close both end Rejected and leave the file unwritten.
    for (const bool viaButton : {true, false}) {
        TfrmZozoVovoroState dialog;
        dialog.show();
        control<QCheckBox>(dialog, "UseSocket")->setChecked(false);
        if (viaButton) {
            click(dialog, "Button2");
        } else {
            dialog.close();
        }
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(fileExists());
    }
}

TEST_F(StateDialogTest, ModalRunEndsAcceptedAfterSave)
{
    TfrmZozoVovoroState dialog;
    // The zero-delay timer fires only once exec's own event loop runs. It clicks Save from inside
    // the modal run, which must then end Accepted.
    QTimer::singleShot(0, &dialog,
                       [&dialog] { dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(fileExists());
}

}  // namespace
