// The language files shipped for the common windows: complete, and put together as programs get them.
#include "common/aboutform.h"
#include "common/frminputdatedlg.h"
#include "common/frminputtextdlg.h"
#include "common/frmmsgbox.h"
#include "common/tranlang.h"

#include "testing/langfilecheck.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <cstdlib>
#include <set>

namespace {

const QString kBase = QStringLiteral("common_lang_test");

}  // namespace

TEST(LanguageFiles, ShippedFilesHoldEveryTextOfTheCommonWindows)
{
    // Texts the callers set at run time, or that are not words.
    const std::set<std::string> setByCallers = {
        "aboutForm:Caption",           "aboutForm:ProductName.Caption", "aboutForm:TeleLabel.Caption",
        "aboutForm:HttpLabel.Caption", "aboutForm:Image1.Caption",      "frmMsgBox:Caption"};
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
    langcheck::clearAppDir();
    for (const QString& name : {kBase + QStringLiteral(".eng"), QStringLiteral("tabvio.eng")})
        ASSERT_TRUE(QFile::copy(langcheck::shipped(name), langcheck::appDir() + name));
    setenv("RINGSUITE_LANGID", "2057", 1);  // English (United Kingdom)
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
    write(QStringLiteral("a.eng"), "\xEF\xBB\xBF[COMMON]\nLanguage=English\n\n[Messages]\nA=1\n");
    write(QStringLiteral("b.eng"), "[messages]\nB=2\n\n[frmMain]\nCaption=Main");
    QProcess merge;
    merge.start(QStringLiteral("python3"),
                {QStringLiteral(RINGSUITE_MERGELANG), dir + QStringLiteral("/out.eng"),
                 dir + QStringLiteral("/a.eng"), dir + QStringLiteral("/b.eng")});
    ASSERT_TRUE(merge.waitForFinished(30000));
    ASSERT_EQ(merge.exitCode(), 0) << merge.readAllStandardError().toStdString();
    QFile out(dir + QStringLiteral("/out.eng"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(out.readAll()).toStdString(),
              "[COMMON]\nLanguage=English\n\n[Messages]\nA=1\nB=2\n\n[frmMain]\nCaption=Main\n");
}
