// SPDX-License-Identifier: GPL-3.0-or-later
// The user's tools: settings entries, argument splitting, how a tool starts, the menu and the dialog.
#include "common/inifile.h"
#include "ringdesk/features/tools/toolentries.h"
#include "ringdesk/features/tools/toollaunch.h"
#include "ringdesk/features/tools/ui/frmaddtools.h"
#include "ringdesk/features/tools/ui/toolsmenu.h"
#include "testing/testenvironment.h"
#include "testing/waitfor.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using tools::ToolLaunch;

// Each test gets its own settings file in the test system folder; SetUp deletes it and points the
// ini layer at it, so no tool of an earlier test is left over.
class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_ini = QString::fromStdString(testenv::sysDir()) + "/tools-test.ini";
        // With the file gone, Count is absent and toolCount reads 0 until a test writes one.
        QFile::remove(m_ini);
        SetIniFileName(m_ini.toStdString());
    }
    // Replaces the whole file with raw text, bypassing WriteIni*, so tests can store odd-case
    // keys, huge counts or broken quotes; the ASSERT only ends this helper, not the test.
    void writeIni(const QByteArray& text)
    {
        QFile f(m_ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // The raw file text, empty when it cannot be opened; used to check the order in which keys
    // were written.
    QByteArray iniText()
    {
        QFile f(m_ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An executable script (in a folder with a blank) that records its arguments and working folder.
    QString recorderScript(QTemporaryDir& dir)
    {
        // Both the folder and the script name hold a blank, so any launch that split the path at
        // blanks would fail.
        const QString folder = dir.filePath("my tools");
        QDir().mkpath(folder);
        const QString script = folder + "/record args.sh";
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // The script writes `pwd -P` first, then each argument in brackets on its own line, into a
        // .tmp file and renames it at the end, so the record file only appears once it is
        // complete.
        f.write("#!/bin/sh\nout=\"$RECORD_TO\"\npwd -P > \"$out.tmp\"\nfor a in \"$@\"; do printf '[%s]\\n' "
                "\"$a\" >> "
                "\"$out.tmp\"; done\nmv \"$out.tmp\" \"$out\"\n");
        f.close();
        // The executable bit makes planToolLaunch treat it as a Program; without it the script
        // would go to the default application as a document.
        f.setPermissions(f.permissions() | QFile::ExeOwner);
        return script;
    }

    QString m_ini;
};

TEST_F(ToolsTest, EntriesComeFromTheSettingsFileWithDefaultsForMissingOnes)
{
    // Tool2.Title is quoted with inner blanks and Tool2.File padded; the expectations below take
    // the title without its quotes but with its blanks, and the file trimmed.
    writeIni("[Tools]\n"
             "Count=4\n"
             "Tool1.Title=Order book\n"
             "Tool1.File=/opt/order tool/bin/orders\n"
             "Tool1.Param=--shop \"Main Street\" 'a b' plain\n"
             "Tool2.Title=\"  Spaced title  \"\n"
             "Tool2.File=  /usr/bin/calc  \n"
             "Tool2.Param=--broken \"quote\n");
    const QList<ToolEntry> entries = tools::readTools();
    ASSERT_EQ(entries.size(), 4);  // Count says four: the missing ones get their default names
    EXPECT_EQ(entries[0].title, "Order book");
    EXPECT_EQ(entries[0].hint(), "\"/opt/order tool/bin/orders\" --shop \"Main Street\" 'a b' plain");
    EXPECT_EQ(entries[1].title, "  Spaced title  ");
    EXPECT_EQ(entries[1].file, "/usr/bin/calc");
    // An unterminated quote is stored and read back unchanged; only splitArguments at launch
    // rejects it.
    EXPECT_EQ(entries[1].param, "--broken \"quote");
    // Tools 3 and 4 have no keys: toolIn gives "Tool3"/"Tool4" as title and file and an empty
    // param.
    for (int i : {2, 3}) {
        EXPECT_EQ(entries[i].title, "Tool" + QString::number(i + 1));
        EXPECT_EQ(entries[i].file, "Tool" + QString::number(i + 1));
        EXPECT_EQ(entries[i].param, "");
    }
}

TEST_F(ToolsTest, ACountBeyondAnyMenuShowsTheToolsThatExist)
{
    QByteArray manyTools;
    for (int n = 1; n <= 120; ++n)
        manyTools += "Tool" + QByteArray::number(n) + ".File=/bin/true\n";
    // Traced through countIn: 2147483647 is over kMaxTools, so the keys are scanned and
    // Tool3.Param gives 3; 150 is scanned only up to n = 100, giving kMaxTools although Tool120
    // exists; 100 is taken as stored even with 99 keyless tools; -5 and "many" give 0.
    struct Case {
        const char* name;
        QByteArray tools;
        int count;
    } cases[] = {
        {"largest int", "Count=2147483647\nTool1.Title=One\nTool3.Param=-x\n", 3},
        {"over the maximum", "Count=150\n" + manyTools, tools::kMaxTools},
        {"at the maximum, missing ones by default name", "Count=100\nTool1.File=/bin/true\n", 100},
        {"negative", "Count=-5\nTool1.File=/bin/true\n", 0},
        {"not a number", "Count=many\nTool1.File=/bin/true\n", 0},
    };
    for (const Case& c : cases) {
        writeIni("[Tools]\n" + c.tools);
        // ASSERT stops at the first failing case, and the case name says which one it was.
        ASSERT_EQ(tools::toolCount(), c.count) << c.name;
        EXPECT_EQ(tools::readTools().size(), c.count) << c.name;
    }

    // The menu comes up, and the next added tool repairs the count.
    writeIni("[Tools]\nCount=2147483647\nTool1.Title=One\nTool1.File=/bin/true\ntool2.file=/bin/false\n");
    // The lower-case "tool2.file" still counts, since lookups lower-case their keys, so the scan
    // of the huge Count gives 2.
    QMenu menu;
    QAction* separator = menu.addSeparator();
    ToolsMenu menuTools(&menu, separator);
    menuTools.LoadToolsMenu();
    const QList<QAction*> actions = menu.actions();
    // Two tool items and the separator.
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "One");
    // The status tip holds the hint: the quoted file, a blank, and Tool2's empty param.
    EXPECT_EQ(actions[1]->statusTip(), "\"/bin/false\" ");  // keys in any case
    // appendTool takes toolCount() + 1 = 3 and overwrites the huge Count with 3.
    EXPECT_EQ(tools::appendTool("/bin/echo", "hi", "Echo"), 3);
    EXPECT_EQ(ReadIniInteger("Tools", "Count", 0), 3);
    EXPECT_EQ(tools::readTools().value(2).title, "Echo");
}

TEST_F(ToolsTest, HintsSplitBackIntoFileAndParameters)
{
    struct Case {
        QString hint;
        bool ok;
        QString file;
        QString param;
    };
    // Second case traced: the file is between the first two quotes, " /opt/a b/run " trimmed; the
    // rest "   -x  \"y z\"  " is trimmed at its ends only, so the inner double blank stays.
    const Case cases[] = {
        {"\"/usr/bin/gedit\" ", true, "/usr/bin/gedit", ""},
        {"\" /opt/a b/run \"   -x  \"y z\"  ", true, "/opt/a b/run", "-x  \"y z\""},
        {"/usr/bin/gedit", false, "", ""},    // no opening quote
        {"\"/usr/bin/gedit", false, "", ""},  // no closing quote
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        QString file, param;
        EXPECT_EQ(tools::parseHint(c.hint, &file, &param), c.ok) << c.hint.toStdString();
        // The outputs are only compared on success; on failure they are not checked.
        if (c.ok) {
            EXPECT_EQ(file, c.file);
            EXPECT_EQ(param, c.param);
        }
    }
}

TEST(SplitArguments, FollowsShellQuotingWithoutExpansion)
{
    struct Case {
        QString text;
        QStringList args;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a  b\tc", {"a", "b", "c"}},
        {"--name \"Main Street\" 'two words'", {"--name", "Main Street", "two words"}},
        {"pre\"fix mid\"post", {"prefix midpost"}},
        {"\"\" ''", {"", ""}},
        {"\"say \\\"hi\\\" \\\\ \\n\"", {"say \"hi\" \\ \\n"}},
        {"'no \\escape \"here\"'", {"no \\escape \"here\""}},
        {"a\\ b \\'c", {"a b", "'c"}},
        {"$HOME `id` ; rm *", {"$HOME", "`id`", ";", "rm", "*"}},
        {"打开 \"电话 本\"", {"打开", "电话 本"}},
    };
    for (const Case& c : cases) {
        const auto args = tools::splitArguments(c.text);
        ASSERT_TRUE(args.has_value()) << c.text.toStdString();
        EXPECT_EQ(*args, c.args) << c.text.toStdString();
    }
    // The last one ends in \" inside double quotes, which is an escaped quote, so the quote never
    // closes.
    for (const QString bad : {"\"open", "a 'b", "x \"y\\\""}) {
        QString error;
        EXPECT_FALSE(tools::splitArguments(bad, &error).has_value()) << bad.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_F(ToolsTest, PlansProgramsDocumentsAndAddresses)
{
    QTemporaryDir dir;
    const QString script = recorderScript(dir);
    const QString document = dir.filePath("notes.txt");
    const QString entry = dir.filePath("calc.desktop");
    // An empty document and an empty .desktop file, both not executable, so both plan as Open.
    for (const QString& f : {document, entry}) {
        QFile file(f);
        file.open(QIODevice::WriteOnly);
    }

    // Without parameters the working folder is the program's own folder.
    ToolLaunch l = tools::planToolLaunch(script, "");
    ASSERT_EQ(l.kind, ToolLaunch::Kind::Program);
    EXPECT_EQ(l.program, script);
    EXPECT_TRUE(l.arguments.isEmpty());
    EXPECT_EQ(l.workingDir, dir.filePath("my tools"));  // without parameters: the program's folder

    // With parameters the working folder stays empty.
    l = tools::planToolLaunch(script, "-a 'b c'");
    EXPECT_EQ(l.arguments, (QStringList{"-a", "b c"}));
    EXPECT_EQ(l.workingDir, "");

    // A bare name without "/" is looked up on the PATH and comes back as an absolute path.
    l = tools::planToolLaunch("sh", "-c true");
    EXPECT_EQ(l.kind, ToolLaunch::Kind::Program);
    EXPECT_TRUE(l.program.endsWith("/sh"));

    // A folder, a document, a desktop entry and two addresses all plan as Open with the target as
    // given; their "ignored" parameters are not parsed.
    for (const QString& open : {document, entry, dir.path(), QString("https://example.org/a?b=1"),
                                QString("mailto:desk@example.org")}) {
        l = tools::planToolLaunch(open, "ignored");
        EXPECT_EQ(l.kind, ToolLaunch::Kind::Open) << open.toStdString();
        EXPECT_EQ(l.target, open);
    }

    // A missing path, a bare name not on the PATH, an empty file and an unterminated quote each
    // give Invalid with a reason.
    for (const auto& [file, param] : {std::pair<QString, QString>{dir.filePath("missing"), ""},
                                      {"Tool3", ""},
                                      {"", ""},
                                      {script, "--x \"unterminated"}}) {
        l = tools::planToolLaunch(file, param);
        EXPECT_EQ(l.kind, ToolLaunch::Kind::Invalid) << file.toStdString();
        EXPECT_FALSE(l.error.isEmpty());
    }
}

TEST_F(ToolsTest, MenuItemsStandAboveTheSeparatorAndStartTheirProgram)
{
    QTemporaryDir dir;
    const QString script = recorderScript(dir);
    const QString record = dir.filePath("record.txt");
    // The started script inherits RECORD_TO and writes its record there.
    qputenv("RECORD_TO", record.toLocal8Bit());
    WriteIniInteger("Tools", "Count", 3);
    WriteIniString("Tools", "Tool1.Title", "Recorder");
    WriteIniString("Tools", "Tool1.File", script.toStdString());
    // "x;y" and $HOME must reach the script as literal single arguments, since no shell runs.
    WriteIniString("Tools", "Tool1.Param", "--shop \"Main Street\" 'x;y' $HOME");
    WriteIniString("Tools", "Tool2.Title", "Bad quotes");
    WriteIniString("Tools", "Tool2.File", script.toStdString());
    WriteIniString("Tools", "Tool2.Param", "--shop \"Main");
    // Tool3 is counted but not stored.

    QMenu menu;
    QAction* separator = menu.addSeparator();
    QAction* addTools = menu.addAction("增加工具");
    ToolsMenu tools(&menu, separator);
    QStringList logged;
    // Errors are collected here instead of going to the run log.
    tools.logError = [&](const QString& line) { logged << line; };
    tools.LoadToolsMenu();

    const QList<QAction*> actions = menu.actions();
    // Three tool items stand above the separator, which stays above "增加工具".
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->objectName(), "_Tool1");
    EXPECT_EQ(actions[0]->text(), "Recorder");
    EXPECT_EQ(actions[1]->objectName(), "_Tool2");
    EXPECT_EQ(actions[2]->text(), "Tool3");
    // Tool3 has no keys, so its title and file are the default name and its hint is "\"Tool3\" ".
    EXPECT_EQ(actions[2]->statusTip(), "\"Tool3\" ");
    EXPECT_EQ(actions[3], separator);
    EXPECT_EQ(actions[4], addTools);

    actions[0]->trigger();
    // The real script runs; waitFor polls up to 10000 ms for the record file, which the script's
    // rename makes appear only when complete.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(record); }, 10000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The working folder line and the four arguments.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.mid(1), (QStringList{"[--shop]", "[Main Street]", "[x;y]", "[$HOME]"}));
    EXPECT_TRUE(logged.isEmpty());

    // Nothing starts for bad quotes or a tool that does not exist; both go to the run log.
    int started = 0;
    // From here nothing is started for real; each planned launch is counted instead.
    tools.launch = [&](const ToolLaunch&) { return ++started, true; };
    actions[1]->trigger();
    actions[2]->trigger();
    EXPECT_EQ(started, 0);
    ASSERT_EQ(logged.size(), 2);
    // Tool2's bad quote is reported with splitArguments' reason and Tool3 as not found; neither is
    // counted as started.
    EXPECT_TRUE(logged[0].contains("unterminated quote")) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains("Tool3")) << logged[1].toStdString();

    // A hint that is not a start command is ignored without a word.
    actions[0]->setStatusTip("no quotes");
    // The hint is read from the status tip when triggered, so "no quotes" fails parseHint and
    // nothing starts or is logged.
    actions[0]->trigger();
    EXPECT_EQ(started, 0);
    EXPECT_EQ(logged.size(), 2);
}

TEST_F(ToolsTest, WithoutParametersTheProgramRunsInItsOwnFolder)
{
    QTemporaryDir dir;
    const QString script = recorderScript(dir);
    const QString record = dir.filePath("record.txt");
    qputenv("RECORD_TO", record.toLocal8Bit());
    // On an empty settings file this becomes Tool1 with Count = 1.
    tools::appendTool(script, "", "Here");
    QMenu menu;
    ToolsMenu tools(&menu, menu.addSeparator());
    tools.LoadToolsMenu();
    menu.actions()[0]->trigger();
    ASSERT_TRUE(waitFor([&] { return QFile::exists(record); }, 10000));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // `pwd -P` gives the physical path, so it is compared with the canonical path in case the
    // temporary folder lies behind a symbolic link.
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()).trimmed(), QDir(dir.filePath("my tools")).canonicalPath());
}

TEST_F(ToolsTest, AddDialogStoresANewToolThatAppearsAtOnce)
{
    WriteIniInteger("Tools", "Count", 1);
    WriteIniString("Tools", "Tool1.File", "/bin/true");
    QMenu menu;
    QAction* separator = menu.addSeparator();
    ToolsMenu tools(&menu, separator);
    tools.LoadToolsMenu();

    // Only tells that the callback ran; it points to a destroyed dialog afterwards and is only
    // compared with nullptr.
    TfrmAddTools* shown = nullptr;
    tools.showAddDialog = [&](QWidget*) {
        TfrmAddTools dialog;
        shown = &dialog;
        // Replacing chooseFile keeps the file dialog from opening.
        dialog.chooseFile = [](const QString&) { return QStringLiteral("/opt/shop/order.tool.sh"); };
        // With the file edit empty, btnOKClick returns without accepting, so result and addedTool
        // stay 0.
        dialog.btnOKClick();  // no file yet: stays open
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(dialog.addedTool(), 0);
        dialog.btnOpenFileClick();
        EXPECT_EQ(dialog.edFile->text(), "/opt/shop/order.tool.sh");
        // proposedTitle cuts "order.tool.sh" at its first dot.
        EXPECT_EQ(dialog.edTitle->text(), "order");
        dialog.edParam->setText("--day 'to day'");
        dialog.btnOKClick();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // The n of the new tool (2) goes back to AddToolExecute, which then shows it in the menu.
        return dialog.addedTool();
    };
    tools.AddToolExecute(nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(tools::toolCount(), 2);
    const ToolEntry added = tools::readTool(2);
    EXPECT_EQ(added.file, "/opt/shop/order.tool.sh");
    EXPECT_EQ(added.param, "--day 'to day'");
    EXPECT_EQ(added.title, "order");
    const QByteArray text = iniText();
    // appendTool writes File, Param and Title in that order, and the file text keeps it.
    EXPECT_LT(text.indexOf("Tool2.File"), text.indexOf("Tool2.Param"));
    EXPECT_LT(text.indexOf("Tool2.Param"), text.indexOf("Tool2.Title"));

    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[1]->objectName(), "_Tool2");
    EXPECT_EQ(actions[1]->text(), "order");
    EXPECT_EQ(actions[2], separator);

    // Closing the dialog adds nothing.
    tools.showAddDialog = [](QWidget*) { return 0; };
    // The callback answers 0, so no item is added.
    tools.AddToolExecute(nullptr);
    EXPECT_EQ(menu.actions().size(), 3);
}

}  // namespace
