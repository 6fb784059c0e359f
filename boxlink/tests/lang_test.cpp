// The language fragments of boxlink's windows: complete, and they translate.
#include "boxlink/dialline.h"
#include "boxlink/ui/dialupform.h"
#include "common/tranlang.h"
#include "testing/langfilecheck.h"
#include "ui_dialupform.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>

namespace {

const QString kBase = QStringLiteral("boxlink_lang_test");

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
    for (int i = 1; i <= 7; ++i)
        numbers.insert("dialupForm:Label" + std::to_string(i) + ".Caption");
    // The count-down label is written from Countdown_Fm with its value.
    numbers.insert("dialupForm:Label9.Caption");
    langcheck::expectShippedFilesHoldEveryText(
        {kBase}, {"dialupForm"},
        [] {
            BusyLine line;
            TdialupForm window(line);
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
    const std::vector<Case> cases = {
        {"1033", ".eng", "Call Back", "Dial", "Save window position",
         "No dial tone! Please lift the handset"},
        {"1028", ".chs", "回撥", "撥號", "儲存視窗位置", "沒有撥號音！請摘機"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        langcheck::clearAppDir();
        const QString name = kBase + QLatin1String(c.ext);
        ASSERT_TRUE(QFile::copy(langcheck::shipped(name), langcheck::appDir() + name));
        setenv("RINGSUITE_LANGID", c.langId, 1);
        TranInit({kBase});
        BusyLine line;
        TdialupForm window(line);
        EXPECT_EQ(window.windowTitle(), c.caption);
        EXPECT_EQ(window.ui->Button1->text(), c.dial);
        EXPECT_EQ(window.ui->miSavePosition->text(), c.saveItem);
        window.ui->Edit1->setText(QStringLiteral("88886666"));
        window.ui->Button1->click();
        EXPECT_EQ(window.statusText(), c.askForHandset);
    }
}
