// SPDX-License-Identifier: GPL-3.0-or-later
// The language fragments of network mode: complete, and they translate the settings dialog.
#include "common/inistore.h"
#include "common/tranlang.h"
#include "ringdesk/features/network/frmteleclientstate.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <QFile>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Base name of the network language files; the tests use its ".eng" and ".chs" variants.
const QString kBase = QStringLiteral("ringdesk_network_lang_test");

// Texts the link and the network commands look up by key.
const char* const kMessages[] = {
    "ConnectServerErr", "CloseConnErr",  "SendMsgErr",       "ReceiveMsgErr",
    "UnknownErr",       "TestSocket",    "InputTestCommand", "TimeSynchronized",
    "TeleManSetup",     "InputComport",  "InputError",       "InvalidInteger",
    "UnableToWrite",    "BadCallNumber", "BadCallTime",      "OverlongAnnouncement"};

TEST(NetworkLanguageFiles, ShippedFilesHoldEveryTextOfTheDialogAndTheMessages)
{
    // The helper gets the base name, the form's section name, and a lambda that constructs the
    // dialog once.
    langcheck::expectShippedFilesHoldEveryText({kBase}, {"frmTeleClientState"},
                                               [] { TfrmTeleClientState dialog; });
    // Each shipped language file must define every key in kMessages under "Messages". A failure
    // names the file and the missing key.
    for (const char* ext : {".eng", ".chs"}) {
        const std::string path = langcheck::shipped(kBase + QLatin1String(ext)).toStdString();
        const IniDocument ours = common::loadIniDocument(path);
        for (const char* key : kMessages)
            EXPECT_TRUE(ours.value("Messages", key).has_value()) << path << " lacks " << key;
    }
}

TEST(NetworkLanguageFiles, EnglishTranslatesTheSettingsDialog)
{
    // The application folder is cleared so that only the English file copied next can supply
    // translations.
    langcheck::clearAppDir();
    ASSERT_TRUE(QFile::copy(langcheck::shipped(kBase + QStringLiteral(".eng")),
                            langcheck::appDir() + kBase + QStringLiteral(".eng")));
    // The language id is set in the environment before TranInit runs and before the dialog is
    // built.
    setenv("RINGSUITE_LANGID", "1033", 1);
    TranInit({QStringLiteral("prog")});
    TfrmTeleClientState dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("State Settings"));
    // The expected label text includes its trailing space, so the comparison is exact.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("SocketPortLabel"))->text(),
              QStringLiteral("Socket service port "));
    // A message lookup through TranText is checked alongside the dialog's own texts.
    EXPECT_EQ(TranText(QStringLiteral("ConnectServerErr"), QStringLiteral("连接服务器失败！")),
              QStringLiteral("Could not connect to the server!"));
}

class TfrmTeleClientStateScript : public ::testing::TestWithParam<int> {};

TEST_P(TfrmTeleClientStateScript, ShowsNoTextOfTheOtherLanguage)
{
    // Each run starts the parameter's language with only the network files, then checks that no
    // text of the other language shows in the dialog.
    scriptcheck::startLanguage(GetParam(), {kBase});
    TfrmTeleClientState dialog;
    scriptcheck::expectNoForeignText(&dialog, GetParam());
}

// The script test runs once for each of the ids 2052 and 1033.
INSTANTIATE_TEST_SUITE_P(Languages, TfrmTeleClientStateScript, ::testing::Values(2052, 1033));

}  // namespace
