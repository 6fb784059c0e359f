// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments of boxlink's windows: complete, and they translate.
#include "boxlink/dialline.h"
#include "boxlink/ui/dialupform.h"
#include "boxlink/ui/frmcomportsetup.h"
#include "boxlink/ui/frmserialsetup.h"
#include "boxlink/ui/showhardwarefrm.h"
#include "common/inistore.h"
#include "common/tranlang.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"
#include "ui_dialupform.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>

namespace {

// Base name of the language files, completed with .eng or .chs.
const QString kBase = QStringLiteral("boxlink_lang_test");

// CheckLine returns 1 and Dial returns 0 on every call, so the dial window takes the same path
// each run. A click on Dial then shows the ask-for-handset status checked below.
class BusyLine : public boxlink::DialLine {
public:
    int CheckLine() override { return 1; }
    int Dial(const QString&) override { return 0; }
};

}  // namespace

TEST(BoxlinkLanguageFiles, ShippedFilesHoldEveryTextOfTheDialWindow)
{
    // The track bar's scale is numbers.
    std::set<std::string> numbers;
    // Labels 1 to 7 are the track bar's scale. Their keys go into the set passed to the check as
    // number-only texts.
    for (int i = 1; i <= 7; ++i)
        numbers.insert("dialupForm:Label" + std::to_string(i) + ".Caption");
    // The count-down label is written from Countdown_Fm with its value.
    numbers.insert("dialupForm:Label9.Caption");
    langcheck::expectShippedFilesHoldEveryText(
        {kBase}, {"dialupForm"},
        [] {
            BusyLine line;
            TdialupForm window(line);
            // A number in the edit lets the click reach the status text, so that text is looked up
            // too.
            window.ui->Edit1->setText(QStringLiteral("1"));
            window.Button1Click();  // looks the status text up
        },
        numbers);
}

TEST(BoxlinkLanguageFiles, TheDialWindowSpeaksEnglishAndTraditionalChinese)
{
    struct Case {
        const char* langId;
        const char* ext;
        QString caption, dial, saveItem, askForHandset;
    };
    // Language ID 1033 goes with the .eng file and 1028 with the .chs file, along with the texts
    // each must show.
    const std::vector<Case> cases = {
        {"1033", ".eng", "Call Back", "Dial", "Save window position",
         "No dial tone! Please lift the handset"},
        {"1028", ".chs", "回撥", "撥號", "儲存視窗位置", "沒有撥號音！請摘機"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        // Each case starts from a cleared app directory holding only its own file, so the previous
        // case's file is not left behind.
        langcheck::clearAppDir();
        const QString name = kBase + QLatin1String(c.ext);
        ASSERT_TRUE(QFile::copy(langcheck::shipped(name), langcheck::appDir() + name));
        // The language ID is set before TranInit so that initialisation sees it.
        setenv("RINGSUITE_LANGID", c.langId, 1);
        TranInit({kBase});
        BusyLine line;
        TdialupForm window(line);
        EXPECT_EQ(window.windowTitle(), c.caption);
        EXPECT_EQ(window.ui->Button1->text(), c.dial);
        EXPECT_EQ(window.ui->miSavePosition->text(), c.saveItem);
        window.ui->Edit1->setText(QStringLiteral("88886666"));
        window.ui->Button1->click();
        // 88886666 is dialled on the busy line, and the status must ask for the handset in the
        // case's language.
        EXPECT_EQ(window.statusText(), c.askForHandset);
    }
}

TEST(BoxlinkLanguageFiles, ShippedFilesHoldEveryTextOfThePortDialogs)
{
    // Numbers and the machine's port names are not words.
    std::set<std::string> numbers;
    // Up to 40 items per combo box are exempt, since rates, bit counts and port names are numbers
    // or machine-given.
    for (const char* combo : {"cbPort", "cbBaudRate", "cbDataBits", "cbStopBits"})
        for (int i = 0; i < 40; ++i)
            numbers.insert(std::string("frmSerialSetup:") + combo + ".Items" + std::to_string(i));
    // Items 0 to 4 are USB and COM1 to COM4. Only item 5, the other-port caption, must be
    // translated.
    for (int i = 0; i < 5; ++i)
        numbers.insert("frmComPortSetup:RadioGroup1.Items" + std::to_string(i));
    // The programs translate these dialogs as they show them.
    langcheck::expectShippedFilesHoldEveryText(
        {kBase}, {"frmComPortSetup", "frmSerialSetup", "showhardwareFrm"},
        [] {
            TfrmComPortSetup port;
            // TranslateComponent is called explicitly, as the programs do when they show these
            // dialogs.
            TranslateComponent(&port);
            TfrmSerialSetup serial;
            TranslateComponent(&serial);
            TshowhardwareFrm version;
            TranslateComponent(&version);
        },
        numbers);
}

// The parameter is a language ID, 2052 or 1033.
class BoxlinkWindowsScript : public ::testing::TestWithParam<int> {};

TEST_P(BoxlinkWindowsScript, ShowNoTextOfTheOtherLanguage)
{
    scriptcheck::startLanguage(GetParam(), {kBase});
    {
        // Each window lives in its own scope, so it is destroyed before the next one is built.
        BusyLine line;
        TdialupForm window(line);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    {
        TfrmComPortSetup window;
        TranslateComponent(&window);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    {
        TfrmSerialSetup window;
        TranslateComponent(&window);
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    {
        TshowhardwareFrm window;
        TranslateComponent(&window);
        // isUsbOrCom0 accepts COM0, so the window takes its USB path.
        window.openPort(QStringLiteral("COM0"));  // a USB box cannot tell its version here
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BoxlinkWindowsScript, ::testing::Values(2052, 1033));

TEST(BoxlinkLanguageFiles, PortReportsOfTheRunLogAreTranslated)
{
    for (const char* ext : {".eng", ".chs"}) {
        const std::string path = langcheck::shipped(kBase + QLatin1String(ext)).toStdString();
        const IniDocument ours = common::loadIniDocument(path);
        // Both shipped files must hold OpenComport and CloseComport in the Messages section. A
        // failure names the file and the missing key.
        for (const char* key : {"OpenComport", "CloseComport"})
            EXPECT_TRUE(ours.value("Messages", key).has_value()) << path << " lacks " << key;
    }
}
