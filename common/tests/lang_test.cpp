// SPDX-License-Identifier: GPL-3.0-or-later
// The language files shipped for the common windows: complete, and put together as programs get them.
#include "common/aboutform.h"
#include "common/frminputdatedlg.h"
#include "common/frminputtextdlg.h"
#include "common/frmmsgbox.h"
#include "common/tranlang.h"

#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>

#include <cstdlib>
#include <set>

namespace {

// Base name of this program's language files. It is loaded together with "tabvio".
const QString kBase = QStringLiteral("common_lang_test");

}  // namespace

TEST(LanguageFiles, ShippedFilesHoldEveryTextOfTheCommonWindows)
{
    // Texts the callers set at run time, or that are not words.
    const std::set<std::string> setByCallers = {
        "aboutForm:Caption",           "aboutForm:ProductName.Caption", "aboutForm:TeleLabel.Caption",
        "aboutForm:HttpLabel.Caption", "aboutForm:Image1.Caption",      "aboutForm:LicenseLabel.Caption",
        "frmMsgBox:Caption"};
    langcheck::expectShippedFilesHoldEveryText(
        {kBase, QStringLiteral("tabvio")}, {"frmInputTextDlg", "frmInputDateDlg", "aboutForm", "frmMsgBox"},
        [] {
            TfrmInputTextDlg text;
            TfrmInputDateDlg date;
            TaboutForm about;
            TfrmMsgBox box;
        },
        setByCallers);
}

TEST(LanguageFiles, EnglishFilesTranslateTheDialogs)
{
    // The folder is emptied so that only the two copied English files can supply translations.
    langcheck::clearAppDir();
    for (const QString& name : {kBase + QStringLiteral(".eng"), QStringLiteral("tabvio.eng")})
        ASSERT_TRUE(QFile::copy(langcheck::shipped(name), langcheck::appDir() + name));
    setenv("RINGSUITE_LANGID", "2057", 1);  // English (United Kingdom)
    // TranInit runs only after the files are copied and the language is set.
    TranInit({QStringLiteral("prog")});
    TfrmInputTextDlg text;
    EXPECT_EQ(text.findChild<QPushButton*>(QStringLiteral("OKbt"))->text(), QStringLiteral("OK"));
    TfrmMsgBox box;
    EXPECT_EQ(box.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("Cancel"));
}

TEST(LanguageFiles, FragmentsAreJoinedSectionBySection)
{
    const QString dir = QString::fromStdString(testenv::root());
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // a.eng begins with three extra bytes. b.eng spells its section in lower case and has no final
    // newline. The expected output drops the leading bytes, merges both Messages keys under the
    // first spelling, keeps one blank line between sections and ends with a newline.
    write(QStringLiteral("a.eng"), "\xEF\xBB\xBF[COMMON]\nLanguage=English\n\n[Messages]\nA=1\n");
    write(QStringLiteral("b.eng"), "[messages]\nB=2\n\n[frmMain]\nCaption=Main");
    QProcess merge;
    merge.start(QStringLiteral("python3"),
                {QStringLiteral(RINGSUITE_MERGELANG), dir + QStringLiteral("/out.eng"),
                 dir + QStringLiteral("/a.eng"), dir + QStringLiteral("/b.eng")});
    // Waits up to 30 s. On failure, the script's error output is shown.
    ASSERT_TRUE(merge.waitForFinished(30000));
    ASSERT_EQ(merge.exitCode(), 0) << merge.readAllStandardError().toStdString();
    QFile out(dir + QStringLiteral("/out.eng"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()).toStdString(),
              "[COMMON]\nLanguage=English\n\n[Messages]\nA=1\nB=2\n\n[frmMain]\nCaption=Main\n");
}

TEST(ScriptCheck, FindsTheOtherLanguagesScriptButKeepsNamesThatStayLatin)
{
    struct Case {
        int languageId;
        const char* text;
        bool foreign;
    };
    // Digits, dates and Latin technical names (COM1, PDF, ttyS0, a web address) do not make
    // Chinese text foreign, but a phrase of ordinary English words does. For the English cases,
    // any Han character or the 【】 brackets do.
    const Case cases[] = {
        {1033, "Set the port", false},
        {1033, "打开通讯端口 COM1", true},
        {1033, "Port: 串口", true},
        {1033, "30/11/2026 10:00", false},
        {1033, "Click 【Query】", true},
        {2052, "设置端口", false},
        {2052, "新来电: 12345", false},
        {2052, "New call: 12345", true},
        {2052, "星期一 OK", false},
        {2052, "导出(&E) PDF、CSV、SQLite、PostgreSQL", false},
        {2052, "端口 COM1 / USB / TCP / ttyS0", false},
        {2052, "No bands", true},
        {2052, "网址 https://www.orvane.example/ mail@orvane.example", false},
        {1028, "設定 Monday", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptcheck::isForeign(QString::fromUtf8(c.text), c.languageId), c.foreign)
            << c.languageId << " " << c.text;
}

TEST(ScriptCheck, CollectsTheTextsOfActionsHeadersTooltipsAndCombosButNotExcludedOnes)
{
    QWidget window;
    window.setObjectName(QStringLiteral("frmSample"));
    window.setWindowTitle(QStringLiteral("Title"));
    auto* menu = new QMenu(QStringLiteral("File"), &window);
    menu->setObjectName(QStringLiteral("mnuFile"));
    menu->addAction(QStringLiteral("Open"))->setObjectName(QStringLiteral("actOpen"));
    window.addAction(menu->menuAction());
    auto* grid = new QTableWidget(0, 1, &window);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Name")});
    auto* combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("cbWords"));
    combo->addItem(QStringLiteral("Busy"));
    auto* label = new QLabel(QStringLiteral("<b>Bold</b>"), &window);
    label->setObjectName(QStringLiteral("Label1"));
    label->setToolTip(QStringLiteral("Tip"));
    auto* userData = new QLabel(QStringLiteral("Typed"), &window);
    userData->setObjectName(QStringLiteral("lblUser"));

    QStringList seen;
    // Each entry's "where" is the object-name path plus the kind of text. Rich text is reduced to
    // its plain words, and lblUser's text is left out.
    for (const scriptcheck::ShownText& t : scriptcheck::shownTexts(&window, {QStringLiteral("lblUser")}))
        seen << t.where + u'=' + t.text;
    for (const char* expected :
         {"frmSample window title=Title", "frmSample/mnuFile menu title=File",
          "frmSample/mnuFile/actOpen action text=Open", "frmSample/DBGrid1 column header=Name",
          "frmSample/cbWords item=Busy", "frmSample/Label1 text=Bold", "frmSample/Label1 tooltip=Tip"})
        EXPECT_TRUE(seen.contains(QString::fromUtf8(expected))) << expected << "\n"
                                                                << seen.join(u'\n').toStdString();
    // The excluded label's text must not appear in any collected entry.
    EXPECT_FALSE(seen.join(u'\n').contains(QStringLiteral("Typed")));
}

class CommonWindowsScript : public ::testing::TestWithParam<int> {};

TEST_P(CommonWindowsScript, ShowNoTextOfTheOtherLanguage)
{
    // Loads the kBase language files for the parameter's language before any window is built.
    scriptcheck::startLanguage(GetParam(), {kBase});
    {
        TfrmInputTextDlg window;
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    {
        TfrmInputDateDlg window;
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
    {
        // The caller names the product and its version; the licence line reads the same in every language.
        TaboutForm window;
        scriptcheck::expectNoForeignText(&window, GetParam(),
                                         {QStringLiteral("ProductName"), QStringLiteral("TeleLabel"),
                                          QStringLiteral("LicenseLabel")});
    }
    {
        TfrmMsgBox window;
        // The caption comes from the caller, so it is cleared before checking.
        window.setWindowTitle(QString());  // the caller's caption
        scriptcheck::expectNoForeignText(&window, GetParam());
    }
}

// Runs every window check once for each of the two language ids.
INSTANTIATE_TEST_SUITE_P(Languages, CommonWindowsScript, ::testing::Values(2052, 1033));
