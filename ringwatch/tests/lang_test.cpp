// The language files shipped for ringwatch's windows: complete, and they translate.
#include "common/inistore.h"
#include "common/tranlang.h"
#include "ringwatch/frmzozovovorostate.h"
#include "testing/testenvironment.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString kBase = QStringLiteral("ringwatch_lang_test");

QString appDir()
{
    return QString::fromStdString(testenv::appDir()) + u'/';
}

QString shipped(const QString& name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

void clearAppDir()
{
    QDir dir(appDir());
    for (const QString& f : dir.entryList(QDir::Files)) {
        dir.remove(f);
    }
}

TEST(RingwatchLanguageFiles, ShippedFilesHoldEveryTextOfTheWindows)
{
    for (const auto& [id, ext] : {std::pair{"1033", ".eng"}, std::pair{"1028", ".chs"}}) {
        SCOPED_TRACE(ext);
        clearAppDir();
        setenv("RINGSUITE_LANGID", id, 1);
        TranInit({QStringLiteral("prog"), QStringLiteral("-tran")});
        {
            TfrmZozoVovoroState dialog;
        }  // editing mode writes every text the window offers
        const std::string offeredPath = (appDir() + kBase + QLatin1String(ext)).toStdString();
        const std::string shippedPath = shipped(kBase + QLatin1String(ext)).toStdString();
        ASSERT_TRUE(QFile::exists(QString::fromStdString(shippedPath))) << shippedPath;
        const IniDocument offered = common::loadIniDocument(offeredPath);
        const IniDocument ours = common::loadIniDocument(shippedPath);
        ASSERT_FALSE(offered.entries("frmZozoVovoroState").empty());
        for (const auto& [key, text] : offered.entries("frmZozoVovoroState")) {
            EXPECT_TRUE(ours.value("frmZozoVovoroState", key).has_value())
                << shippedPath << " lacks [frmZozoVovoroState] " << key << "=" << text;
        }
        for (const char* key : {"InputError", "InvalidInteger", "UnableToWrite"}) {
            EXPECT_TRUE(ours.value("Messages", key).has_value()) << shippedPath << " lacks " << key;
        }
    }
}

TEST(RingwatchLanguageFiles, EnglishTranslatesTheSettingsDialogAndItsMessage)
{
    clearAppDir();
    ASSERT_TRUE(
        QFile::copy(shipped(kBase + QStringLiteral(".eng")), appDir() + kBase + QStringLiteral(".eng")));
    setenv("RINGSUITE_LANGID", "1033", 1);
    TranInit({QStringLiteral("prog")});
    QStringList messages;
    const MessagePresenter previous = SetMessagePresenter([&](const QString&, const QString& text, int) {
        messages << text;
        return int(IDOK);
    });
    {
        TfrmZozoVovoroState dialog;
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("State Settings"));
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("Save"));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("SocketPortLabel"))->text(),
                  QStringLiteral("Socket service port "));
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("SocketPort"))->setText(QStringLiteral("0"));
        dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    }
    SetMessagePresenter(previous);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Socket service port  Input Error!")});
}

}  // namespace
