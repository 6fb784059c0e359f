// SPDX-License-Identifier: GPL-3.0-or-later
// The language files shipped for ringdesk's main window: complete, and they translate.
#include "common/inistore.h"
#include "common/tranlang.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/statuspanels.h"
#include "ringdesk/core/datamodule.h"
#include "testdatabase.h"
#include "quietwindow.h"
#include "testing/langfilecheck.h"
#include "testing/scriptcheck.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QTableView>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString kBase = QStringLiteral("ringdesk_lang_test");

// Texts the window sets while it runs, looked up by key.
const char* const kMessages[] = {"Ready",
                                 "UnLinkServer",
                                 "ComportClosed",
                                 "ConnectVeskNumber",
                                 "ProductCaption",
                                 "EditionStandalone",
                                 "EditionNetwork",
                                 "TipSaveAfterChanged",
                                 "DeleteCurrentRecord_YesNo",
                                 "InputLocateLogsID",
                                 "LocateLogsID_NotNumber",
                                 "LocateLogsID_NotFound",
                                 "OverWriteUser_Fm",
                                 "InvalidKeyName",
                                 "SendKeysCaption",
                                 "InputQueryString",
                                 "Test",
                                 "TeleNo",
                                 "NewCall"};

class RingdeskLanguageFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = std::make_unique<TestDatabase>(SqlEngine::Sqlite);
        ASSERT_TRUE(m_db->ok());
        m_db->closeMain();
        m_db->writeIniSettings();
        SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });
    }
    void TearDown() override { SetMessagePresenter({}); }
    std::unique_ptr<TestDatabase> m_db;
};

TEST_F(RingdeskLanguageFiles, ShippedFilesHoldEveryTextOfTheMainWindow)
{
    langcheck::expectShippedFilesHoldEveryText({kBase}, {"frmVeskMain"}, [] {
        TdmTele dm;
        TfrmVeskMain window(dm);
    });
    for (const char* ext : {".eng", ".chs"}) {
        const std::string path = langcheck::shipped(kBase + QLatin1String(ext)).toStdString();
        const IniDocument ours = common::loadIniDocument(path);
        for (const char* key : kMessages)
            EXPECT_TRUE(ours.value("Messages", key).has_value()) << path << " lacks " << key;
    }
}

TEST_F(RingdeskLanguageFiles, EnglishTranslatesTheMainWindow)
{
    langcheck::clearAppDir();
    ASSERT_TRUE(QFile::copy(langcheck::shipped(kBase + QStringLiteral(".eng")),
                            langcheck::appDir() + kBase + QStringLiteral(".eng")));
    setenv("RINGSUITE_LANGID", "1033", 1);
    TranInit({QStringLiteral("prog")});
    m_db->writeIniSettings();
    TdmTele dm;
    TfrmVeskMain window(dm);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Caller Manager"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("Customer"));
    EXPECT_EQ(window.findChild<QAction*>(QStringLiteral("AQTele"))->text(), QStringLiteral("Call log &query"));
    // Grid titles live in the grid's model.
    const auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Caller number"));
    window.UpdateLinkStatus();
    EXPECT_EQ(window.StatusBar1->text(0), QStringLiteral("Port closed"));
}

class MainWindowScript : public RingdeskLanguageFiles, public ::testing::WithParamInterface<int> {};

TEST_P(MainWindowScript, ShowsNoTextOfTheOtherLanguage)
{
    scriptcheck::startLanguage(GetParam(), {kBase});
    m_db->writeIniSettings();
    TdmTele dm;
    TfrmVeskMain window(dm);
    showQuietly(window);
    scriptcheck::expectNoForeignText(&window, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowScript, ::testing::Values(2052, 1033));


// The letter of each top menu (Alt+letter), in the menu bar's order.
QStringList menuLetters(TfrmVeskMain& window)
{
    QStringList letters;
    for (QAction* menu : window.findChild<QMenuBar*>(QStringLiteral("MainMenu1"))->actions())
        letters << QKeySequence::mnemonic(menu->text()).toString();
    return letters;
}

// The letters of a menu's entries, in the menu's order.
QStringList entryLetters(const QMenu* menu)
{
    QStringList letters;
    for (QAction* entry : menu->actions())
        if (!entry->isSeparator())
            letters << QKeySequence::mnemonic(entry->text()).toString();
    return letters;
}

TEST_F(RingdeskLanguageFiles, EveryLanguageOpensTheSameMenuWithTheSameLetter)
{
    QStringList chinese;
    QHash<QString, QStringList> chineseEntries;
    for (const auto& [langId, ext] : {std::pair{"2052", ""}, std::pair{"1033", ".eng"}, std::pair{"1028", ".chs"}}) {
        SCOPED_TRACE(langId);
        langcheck::clearAppDir();
        if (*ext) {
            ASSERT_TRUE(QFile::copy(langcheck::shipped(kBase + QLatin1String(ext)),
                                    langcheck::appDir() + kBase + QLatin1String(ext)));
        }
        setenv("RINGSUITE_LANGID", langId, 1);
        TranInit({QStringLiteral("prog")});
        m_db->writeIniSettings();
        TdmTele dm;
        TfrmVeskMain window(dm);
        const QStringList letters = menuLetters(window);
        EXPECT_FALSE(letters.contains(QString())) << letters.join(u' ').toStdString();
        EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
            << letters.join(u' ').toStdString();
        if (chinese.isEmpty())
            chinese = letters;
        EXPECT_EQ(letters.join(u' ').toStdString(), chinese.join(u' ').toStdString());
        for (const QMenu* menu : window.findChild<QMenuBar*>(QStringLiteral("MainMenu1"))->findChildren<QMenu*>()) {
            SCOPED_TRACE(menu->objectName().toStdString());
            const QStringList entries = entryLetters(menu);
            EXPECT_FALSE(entries.contains(QString())) << entries.join(u' ').toStdString();
            EXPECT_EQ(QSet<QString>(entries.begin(), entries.end()).size(), entries.size())
                << entries.join(u' ').toStdString();
            QStringList& first = chineseEntries[menu->objectName()];
            if (first.isEmpty())
                first = entries;
            EXPECT_EQ(entries.join(u' ').toStdString(), first.join(u' ').toStdString());
        }

        // On the shown window the letter opens its menu instead of typing into the name field.
        showQuietly(window);
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("DBEdit1"));
        auto* system = window.findChild<QMenu*>(QStringLiteral("MSystem"));
        name->setFocus();
        name->setText(QStringLiteral("张三"));
        QTest::keyClick(name, Qt::Key_A, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(system->isVisible(), 2000);
        EXPECT_EQ(name->text(), QStringLiteral("张三"));
        system->close();
    }
}

}  // namespace
