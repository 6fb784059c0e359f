// Start-up of the program: one instance per user.
#include "common/inifile.h"
#include "common/tranlang.h"
#include "ringdesk/app/deskprogram.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/ringdeskoptions.h"
#include "ringdesk/core/datamodule.h"
#include "testdatabase.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(DeskProgram, ASecondStartBringsTheFirstWindowForwardWithoutOpeningTheDatabase)
{
    TestDatabase db(SqlEngine::Sqlite);
    ASSERT_TRUE(db.ok());
    db.closeMain();
    db.writeIniSettings();
    WriteIniBool("System", "UseSocket", true);  // network mode: no box to choose here
    SetMessagePresenter([](const QString&, const QString&, int) { return int(IDOK); });

    DeskProgram first;
    ASSERT_TRUE(first.claimInstance());
    first.start();
    EXPECT_FALSE(first.window().isVisible());

    DeskProgram second;
    EXPECT_FALSE(second.claimInstance());
    EXPECT_TRUE(first.window().isVisible());
    SetMessagePresenter({});
}

TEST(RingdeskOptions, HelpAppDirAndMistakes)
{
    EXPECT_TRUE(parseRingdeskOptions({QStringLiteral("--help")}).help);
    EXPECT_EQ(parseRingdeskOptions({QStringLiteral("--appdir"), QStringLiteral("/x")}).appDir,
              QStringLiteral("/x"));
    EXPECT_EQ(parseRingdeskOptions({QStringLiteral("--appdir=/y")}).appDir, QStringLiteral("/y"));
    EXPECT_FALSE(parseRingdeskOptions({QStringLiteral("--appdir")}).error.isEmpty());
    EXPECT_FALSE(parseRingdeskOptions({QStringLiteral("--bogus")}).error.isEmpty());
    EXPECT_TRUE(parseRingdeskOptions({QStringLiteral("-tran")}).error.isEmpty());
}

}  // namespace
