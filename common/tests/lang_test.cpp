// The language files shipped for the common windows: complete, and put together as programs get them.
#include "common/aboutform.h"
#include "common/frminputdatedlg.h"
#include "common/frminputtextdlg.h"
#include "common/frmmsgbox.h"
#include "common/inistore.h"
#include "common/tranlang.h"

#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include <cstdlib>
#include <set>

namespace {

const QString kBase = QStringLiteral("common_lang_test");

QString appDir()
{
    return QString::fromStdString(testenv::appDir()) + u'/';
}

// Built beside this test by ringsuite_language_files().
QString shipped(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

void clearAppDir()
{
    QDir dir(appDir());
    for (const QString& f : dir.entryList(QDir::Files))
        dir.remove(f);
}

void createWindows()
{
    TfrmInputTextDlg text;
    TfrmInputDateDlg date;
    TaboutForm about;
    TfrmMsgBox box;
}

// Texts the callers set at run time, or that are not words.
const std::set<std::string> kSetByCallers = {"aboutForm:Caption",           "aboutForm:ProductName.Caption",
                                             "aboutForm:TeleLabel.Caption", "aboutForm:HttpLabel.Caption",
                                             "aboutForm:Image1.Caption",    "frmMsgBox:Caption"};

}  // namespace

TEST(LanguageFiles, ShippedFilesHoldEveryTextOfTheCommonWindows)
{
    for (const auto& [id, ext] : {std::pair{"1033", ".eng"}, std::pair{"1028", ".chs"}}) {
        SCOPED_TRACE(ext);
        clearAppDir();
        setenv("RINGSUITE_LANGID", id, 1);
        TranInit({QStringLiteral("prog"), QStringLiteral("-tran")});
        ASSERT_EQ(TranExtension(), QLatin1String(ext));
        createWindows();  // editing mode writes every text the windows offer
        for (const QString& base : {kBase, QStringLiteral("tabvio")}) {
            const std::string offeredPath = (appDir() + base + QLatin1String(ext)).toStdString();
            const std::string shippedPath = shipped(base + QLatin1String(ext)).toStdString();
            ASSERT_TRUE(QFile::exists(QString::fromStdString(shippedPath))) << shippedPath;
            const IniDocument offered = common::loadIniDocument(offeredPath);
            const IniDocument ours = common::loadIniDocument(shippedPath);
            for (const char* window : {"frmInputTextDlg", "frmInputDateDlg", "aboutForm", "frmMsgBox"}) {
                for (const auto& [key, text] : offered.entries(window)) {
                    if (kSetByCallers.count(std::string(window) + ":" + key))
                        continue;
                    EXPECT_TRUE(ours.value(window, key).has_value())
                        << shippedPath << " lacks [" << window << "] " << key << "=" << text;
                }
            }
        }
    }
}

TEST(LanguageFiles, EnglishFilesTranslateTheDialogs)
{
    clearAppDir();
    for (const QString& name : {kBase + QStringLiteral(".eng"), QStringLiteral("tabvio.eng")})
        ASSERT_TRUE(QFile::copy(shipped(name), appDir() + name));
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
