// SPDX-License-Identifier: GPL-3.0-or-later
// The language files shipped for ringwatch's windows: complete, and they translate.
#include "common/inistore.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringwatch/frmringwatch.h"
#include "ringwatch/frmzozovovorostate.h"
#include "ringwatch/ringwatchservice.h"
#include "testing/langfilecheck.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks that the shipped language files for ringwatch's two windows are complete, and that the
// English file really translates them. The first test hands the window names and a lambda that
// builds both windows to the `langcheck` helper. It then reads the `[Messages]` section of the
// shipped `.eng` and `.chs` files directly. The second test copies the English file into the
// application folder, selects language 1033 through the environment and calls `TranInit`. It also
// swaps in a message presenter that records texts instead of showing them, then compares titles,
// captions and one input-error message.
const QString kBase = QStringLiteral("ringwatch_lang_test");

TEST(RingwatchLanguageFiles, ShippedFilesHoldEveryTextOfTheWindows)
{
    // The lambda constructs each window the check names; the main window needs a
    // `RingwatchService` to be built over.
    langcheck::expectShippedFilesHoldEveryText({kBase}, {"frmZozoVovoroState", "frmRingwatch"}, [] {
        TfrmZozoVovoroState dialog;
        RingwatchService service;
        TfrmRingwatch window(service, true);
    });
    // Both shipped files are read from their shipped location, not the app folder, and each must
    // hold every key listed below under `[Messages]`.
    for (const char* ext : {".eng", ".chs"}) {
        const std::string shippedPath = langcheck::shipped(kBase + QLatin1String(ext)).toStdString();
        const IniDocument ours = common::loadIniDocument(shippedPath);
        for (const char* key : {"InputError", "InvalidInteger", "UnableToWrite", "ApplicationTitle", "ProductCaption",
                                "TestSocket", "InputTestCommand", "InputTestTeleNo"}) {
            EXPECT_TRUE(ours.value("Messages", key).has_value()) << shippedPath << " lacks " << key;
        }
    }
}

TEST(RingwatchLanguageFiles, EnglishTranslatesTheSettingsDialogAndItsMessage)
{
    langcheck::clearAppDir();
    // The file must be in the app folder before `TranInit` runs, and the language id must be set
    // before it too. 1033 is the Windows locale id for US English.
    ASSERT_TRUE(QFile::copy(langcheck::shipped(kBase + QStringLiteral(".eng")),
                            langcheck::appDir() + kBase + QStringLiteral(".eng")));
    setenv("RINGSUITE_LANGID", "1033", 1);
    TranInit({QStringLiteral("prog")});
    QStringList messages;
    // Every message text is recorded and `IDOK` is returned, so no message box waits for a user.
    // The old presenter is kept so it can be put back below.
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
        // A port of 0 makes Save fail validation. The message is the label text, trailing space
        // included, followed by " Input Error!", which gives two spaces in the expected string.
        dialog.findChild<QLineEdit*>(QStringLiteral("SocketPort"))->setText(QStringLiteral("0"));
        dialog.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    }
    SetMessagePresenter(previous);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Socket service port  Input Error!")});

    RingwatchService service;
    TfrmRingwatch window(service, true);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Call Listening Service"));
    EXPECT_EQ(window.AOpenPort->text(), QStringLiteral("Open the caller-ID box port"));
    // `GetText` falls back to its second argument, here an empty string, when the key is missing.
    EXPECT_EQ(window.TL->GetText(QStringLiteral("ProductCaption"), QString()), QStringLiteral("Caller-ID Listener"));
}

}  // namespace
