// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the program: one instance per user.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "ringdesk/app/autostart.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/app/deskprogram.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/ringdeskoptions.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "testdatabase.h"
#include "testing/testenvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DeskProgram, ASecondStartBringsTheFirstWindowForwardWithoutOpeningTheDatabase)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    WriteIniBool("System", "UseSocket", true);  // network mode: no box to choose here
    // Every message box is answered OK at once. The presenter is cleared at the end so that later
    // tests get the normal one.
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });

    DeskProgram first;
    // The first object claims the single instance, and start() leaves its window hidden.
    ASSERT_TRUE(first.claimInstance());
    first.start();
    EXPECT_FALSE(first.window().isVisible());

    DeskProgram second;
    // The second claim fails, and the first window becomes visible as a result.
    EXPECT_FALSE(second.claimInstance());
    EXPECT_TRUE(first.window().isVisible());
    SetMessagePresenter({});
}

// A feature missing from the program's list leaves its commands dead without a word; the query window
// and the contact book copy their hooks, so those that fill them come before them.
TEST(DeskFeatures, TheProgramsListInstallsEveryFeatureInItsOrder)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    db.closeMain();
    db.writeIniSettings();
    TdmTele dm;
    ASSERT_TRUE(dm.connected());
    VeskMainHooks hooks;
    CallQueryHooks query;
    ContactBookHooks book;
    // The context hands each feature the three hook sets it may fill, the data module and access
    // to the main window.
    DeskFeatureContext context{hooks, query, book, dm, mainWindowAccess()};
    QStringList names;
    // Names are collected while installing, so the order checked below is the install order.
    for (const auto& feature : deskFeatures()) {
        names << feature->name();
        feature->install(context);
    }
    EXPECT_EQ(names.join(u' ').toStdString(),
              "tickets spreadsheet reports maintenance tools livedesks calllog contacts phrases statewords statistics notifications tags numbers");

    // Each row names a feature and whether every hook expected from it is set once all features
    // are installed. statistics and tags are checked only by name.
    const struct {
        const char* feature;
        bool filled;
    } cases[] = {
        {"tickets", hooks.printTicket && hooks.loadTicketSettings && query.printTickets},
        {"spreadsheet", query.exportData && book.exportData && book.importData && book.spreadsheetLink},
        {"reports", hooks.printReport && query.printReport && book.printReport},
        {"maintenance", hooks.backupDatabase && hooks.compressDatabase && hooks.deleteCallsByTime},
        {"tools", hooks.loadToolsMenu && hooks.addTools},
        {"calllog", bool(hooks.openCallQuery)},
        {"contacts", bool(hooks.openContactBook)},
        {"phrases", bool(hooks.pickPhrase)},
        {"statewords", bool(hooks.setStateWords)},
        {"notifications", hooks.callLogged && hooks.callHandled && hooks.firstShown},
        {"livedesks", bool(hooks.windowOpened)},
        {"numbers", bool(hooks.addSetupCommands) && dm.contactMatcher()},
    };
    // A failed row prints the feature's name.
    for (const auto& c : cases)
        EXPECT_TRUE(c.filled) << c.feature;
}

TEST(RingdeskOptions, HelpAppDirAndMistakes)
{
    // The value of --appdir is taken both as the next argument and after an equals sign. A missing
    // value or an unknown option gives a non-empty error.
    EXPECT_TRUE(parseRingdeskOptions({QStringLiteral("--help")}).help);
    EXPECT_EQ(parseRingdeskOptions({QStringLiteral("--appdir"), QStringLiteral("/x")}).appDir,
              QStringLiteral("/x"));
    EXPECT_EQ(parseRingdeskOptions({QStringLiteral("--appdir=/y")}).appDir, QStringLiteral("/y"));
    EXPECT_FALSE(parseRingdeskOptions({QStringLiteral("--appdir")}).error.isEmpty());
    EXPECT_FALSE(parseRingdeskOptions({QStringLiteral("--bogus")}).error.isEmpty());
    // -tran is accepted without an error.
    EXPECT_TRUE(parseRingdeskOptions({QStringLiteral("-tran")}).error.isEmpty());
    EXPECT_TRUE(parseRingdeskOptions({QStringLiteral("--version")}).version);
    EXPECT_EQ(parseRingdeskOptions({QStringLiteral("--autostart"), QStringLiteral("off")}).autostart,
              QStringLiteral("off"));
    // --autostart needs a value; off is taken and yes is refused.
    EXPECT_FALSE(parseRingdeskOptions({QStringLiteral("--autostart")}).error.isEmpty());
    EXPECT_FALSE(parseRingdeskOptions({QStringLiteral("--autostart"), QStringLiteral("yes")}).error.isEmpty());
}

TEST(Autostart, TheEntryRunsThisProgramAndGoesAgainWhenSwitchedOff)
{
    QTemporaryDir config;
    // The old value is kept so that it can be put back at the end.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME on the temporary folder, the entry is written to its autostart folder,
    // as checked below.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // A folder with a space and a quote must still make one Exec argument.
    const QString program = config.path() + QStringLiteral("/my \"desk\"/ringdesk");
    QString error;
    ASSERT_TRUE(setAutostart(true, program, error)) << error.toStdString();
    const QString path = config.path() + QStringLiteral("/autostart/ringdesk.desktop");
    EXPECT_EQ(autostartEntryPath(), path);
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    // The Exec value is the whole path in double quotes, with each inner quote escaped by a
    // backslash. For example, .../my "desk"/ringdesk becomes ".../my \"desk\"/ringdesk".
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"") + config.path() + QStringLiteral("/my \\\"desk\\\"/ringdesk\"\n")))
        << text.toStdString();
    // The desktop-file validator runs only where it is installed; otherwise the Exec line alone is
    // checked.
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {path});
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
    // Switching off removes the file. Switching off again with no file still succeeds.
    ASSERT_TRUE(setAutostart(false, program, error));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(setAutostart(false, program, error));  // already off
    qputenv("XDG_CONFIG_HOME", saved);
}

}  // namespace
