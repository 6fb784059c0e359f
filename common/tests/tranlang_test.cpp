// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "common/transtate.h"

#include "platform/paths.h"
#include "testing/qtmessagelog.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Tests write language files under this base name in the application folder, where the lookups of
// this test program find them.
const QString kBase = QStringLiteral("common_tranlang_test");

// Builds the full path of a file in the folder testenv::appDir reports, joined with a forward
// slash.
QString appFile(const QString& name)
{
    return QString::fromStdString(testenv::appDir()) + u'/' + name;
}

// Replaces the file's whole content. ASSERT_TRUE in a void helper returns only from the helper, so
// a failed open marks the test failed while the caller carries on.
void writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(appFile(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Returns an empty string when the file is missing, which lets callers check that nothing was
// written.
QString readFile(const QString& name)
{
    QFile f(appFile(name));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Selects the language through the RINGSUITE_LANGID environment variable and runs TranInit again.
// -TRAN in the arguments turns on editing mode, in which keyed lookups add missing keys to the
// language file.
void init(int languageId, bool editing = false)
{
    setenv("RINGSUITE_LANGID", QByteArray::number(languageId).constData(), 1);
    QStringList args{QStringLiteral("prog")};
    if (editing)
        args << QStringLiteral("-TRAN");
    TranInit(args);
}

// A window with one control of every kind that translation knows.
struct TestWindow {
    // The window is the parent of every control below, so destroying the struct deletes them.
    // Members are initialised in declaration order, so the window exists before the children that
    // take it as parent.
    QWidget window;
    QLabel* Label1 = new QLabel(QStringLiteral("姓名"), &window);
    QPushButton* btnOK = new QPushButton(QStringLiteral("确定"), &window);
    QComboBox* ComboBox1 = new QComboBox(&window);
    QGroupBox* RadioGroup1 = new QGroupBox(QStringLiteral("方式"), &window);
    // The radio buttons sit inside the group box, so translation treats them as Items of
    // RadioGroup1 rather than as controls of their own.
    QRadioButton* radio0 = new QRadioButton(QStringLiteral("串口"), RadioGroup1);
    QRadioButton* radio1 = new QRadioButton(QStringLiteral("网络"), RadioGroup1);
    // This label becomes the buddy of edPhone, which makes edPhone a labelled edit whose Caption
    // is this label's text.
    QLabel* lblPhone = new QLabel(QStringLiteral("电话"), &window);
    QLineEdit* edPhone = new QLineEdit(QStringLiteral("123"), &window);
    QPlainTextEdit* Memo1 = new QPlainTextEdit(QStringLiteral("第一行\n第二行"), &window);
    // Three columns and no rows; only the header labels take part in translation.
    QTableWidget* DBGrid1 = new QTableWidget(0, 3, &window);
    // A plain widget carrying a QStringList "hints" property counts as a navigator, with Hints
    // entries.
    QWidget* DBNavigator1 = new QWidget(&window);
    // An action is a child object but not a widget, yet it is still collected and translated by
    // its name.
    QAction* actSave = new QAction(QStringLiteral("保存"), &window);

    TestWindow()
    {
        window.setObjectName(QStringLiteral("frmTest"));
        window.setWindowTitle(QStringLiteral("测试"));
        Label1->setObjectName(QStringLiteral("Label1"));
        btnOK->setObjectName(QStringLiteral("btnOK"));
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        // 300 items give list indexes above 99, so the rule that an index uses its last three
        // digits, as in Items1234, can be exercised.
        for (int i = 0; i < 300; ++i)
            ComboBox1->addItem(QString::number(i));
        RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
        radio0->setObjectName(QStringLiteral("radio0"));
        radio1->setObjectName(QStringLiteral("radio1"));
        lblPhone->setObjectName(QStringLiteral("lblPhone"));
        lblPhone->setBuddy(edPhone);
        edPhone->setObjectName(QStringLiteral("edPhone"));
        Memo1->setObjectName(QStringLiteral("Memo1"));
        DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
        DBGrid1->setHorizontalHeaderLabels(
            {QStringLiteral("编号"), QStringLiteral("号码"), QStringLiteral("时间")});
        DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
        DBNavigator1->setProperty("hints", QStringList{QStringLiteral("第一条"), QStringLiteral("上一条")});
        actSave->setObjectName(QStringLiteral("actSave"));
    }
    // Returns the header text of column i, read from the grid's model, where translation sets it.
    QString header(int i) const { return DBGrid1->model()->headerData(i, Qt::Horizontal).toString(); }
};

class TranLangTest : public ::testing::Test {
protected:
    // Empties the application folder before each test, so no language file from an earlier test is
    // found, and clears any message presenter.
    void SetUp() override
    {
        QDir dir(QString::fromStdString(testenv::appDir()));
        for (const QString& f : dir.entryList(QDir::Files))
            dir.remove(f);
        SetMessagePresenter({});
    }
};

}  // namespace

TEST_F(TranLangTest, LanguageFileFollowsTheSystemLanguageAndAPrivateFileWins)
{
    struct Case {
        int id;
        const char* extension;
    };
    // Each id maps to an extension, and unknown ids fall back to .eng. 1041 yields an empty
    // extension, and with it no language file is used.
    const Case cases[] = {{2052, ".chn"}, {1028, ".chs"}, {1033, ".eng"}, {2057, ".eng"},
                          {9, ".eng"},    {99, ".eng"},   {1041, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        init(c.id);
        EXPECT_EQ(TranExtension(), QString::fromLatin1(c.extension));
        EXPECT_FALSE(TranEditingMode());
    }
    // Editing mode forces .chn even for an id that otherwise has no extension.
    init(1041, true);
    EXPECT_EQ(TranExtension(), QStringLiteral(".chn"));
    EXPECT_TRUE(TranEditingMode());

    // A .otl file in the program folder overrides the system language for every id tried,
    // including the one with no extension of its own.
    writeFile(kBase + QStringLiteral(".otl"), "[Application]\nTitle=Private\n");
    for (int id : {2052, 1033, 1041}) {
        init(id);
        EXPECT_EQ(TranExtension(), QStringLiteral(".otl"));
    }
    QString title;
    SetMessagePresenter([&](const QString& t, const QString&, int) {
        title = t;
        return IDOK;
    });
    // The box title comes from Title in the [Application] section of the private file.
    TranMsgBox(QStringLiteral("k"), QStringLiteral("d"), MB_OK);
    EXPECT_EQ(title, QStringLiteral("Private"));
}

TEST_F(TranLangTest, LookupsGiveTheFilesTextOrTheDefault)
{
    // The section is written in lower case but looked up as Messages, and saveask finds SaveAsk,
    // so section and key names match without regard to case.
    writeFile(kBase + QStringLiteral(".eng"),
              "[messages]\nSaveAsk=Save the record? (yes=1)\nEmpty=\n  Spaced = a b \n"
              "Count=%s has %d calls\n[Extra]\nK=v\n");
    writeFile(QStringLiteral("tabvio.eng"), "[Messages]\nSaveAsk=from tabvio\n");
    init(1033);
    EXPECT_EQ(TranText(QStringLiteral("SaveAsk"), QStringLiteral("保存吗？")),
              QStringLiteral("Save the record? (yes=1)"));
    EXPECT_EQ(TranText(QStringLiteral("saveask"), QString()), QStringLiteral("Save the record? (yes=1)"));
    EXPECT_EQ(TranText(QStringLiteral("Missing"), QStringLiteral("缺")), QStringLiteral("缺"));
    // An empty value counts as missing, so the default is returned.
    EXPECT_EQ(TranText(QStringLiteral("Empty"), QStringLiteral("空")), QStringLiteral("空"));
    // The key is trimmed around '=', but the value keeps its leading and trailing spaces.
    EXPECT_EQ(TranText(QStringLiteral("Spaced"), QString()), QStringLiteral(" a b "));
    // key@name reads from name plus the current extension, here tabvio.eng. An empty name means
    // the program's own file, and a file that does not exist gives the default.
    EXPECT_EQ(TranText(QStringLiteral("SaveAsk@tabvio"), QString()), QStringLiteral("from tabvio"));
    EXPECT_EQ(TranText(QStringLiteral("SaveAsk@"), QString()), QStringLiteral("Save the record? (yes=1)"));
    EXPECT_EQ(TranText(QStringLiteral("SaveAsk@nofile"), QStringLiteral("d")), QStringLiteral("d"));
    // TranFormat fills %s and %d in order, here into the translated format found under Count.
    EXPECT_EQ(TranFormat(QStringLiteral("Count"), QStringLiteral("%s 有 %d 个"),
                         {QStringLiteral("8888"), QStringLiteral("3")}),
              QStringLiteral("8888 has 3 calls"));
    // With no translation the default format is used. Widths and left alignment apply: "ab" in
    // %-4s becomes "ab  ", 7 in %3d becomes "  7", and %% gives one percent sign.
    EXPECT_EQ(TranFormat(QStringLiteral("None"), QStringLiteral("[%-4s|%3d] 100%%"),
                         {QStringLiteral("ab"), QStringLiteral("7")}),
              QStringLiteral("[ab  |  7] 100%"));
    EXPECT_EQ(TranReadValue(QStringLiteral("EXTRA"), QStringLiteral("k"), QString()), QStringLiteral("v"));
    // A value written to a section the file lacks can be read back at once.
    TranWriteValue(QStringLiteral("frmMain"), QStringLiteral("Label1.Caption"), QStringLiteral("Renamed"));
    EXPECT_EQ(TranReadValue(QStringLiteral("frmMain"), QStringLiteral("Label1.Caption"), QString()),
              QStringLiteral("Renamed"));
}

TEST_F(TranLangTest, AnInstalledProgramReadsItsShippedFileUnlessTheProgramFolderHasOne)
{
    // Where a package puts this program's files: <prefix>/share/ringsuite/<program>/ beside <prefix>/bin.
    const QString shipped = QString::fromStdString(platform::installedDataDir());
    // The folder is created if needed. Removal's destructor deletes it at the end of the test,
    // even when an ASSERT returns early.
    ASSERT_TRUE(QDir().mkpath(shipped));
    struct Removal {
        QString dir;
        ~Removal() { QDir(dir).removeRecursively(); }
    } removal{shipped};
    const auto writeShipped = [&](const QString& name, const QByteArray& bytes) {
        QFile f(shipped + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    writeShipped(kBase + QStringLiteral(".eng"), "[Messages]\nK=shipped\n");
    writeShipped(QStringLiteral("tabvio.eng"), "[Messages]\nK=shipped tabvio\n");
    init(1033);
    EXPECT_EQ(TranText(QStringLiteral("K"), QStringLiteral("默认")), QStringLiteral("shipped"));
    EXPECT_EQ(TranText(QStringLiteral("K@tabvio"), QStringLiteral("默认")), QStringLiteral("shipped tabvio"));

    // A file placed in the program folder takes over on the next lookup, without calling init
    // again.
    writeFile(kBase + QStringLiteral(".eng"), "[Messages]\nK=own\n");
    EXPECT_EQ(TranText(QStringLiteral("K"), QStringLiteral("默认")), QStringLiteral("own"));

    // Editing works on the program folder's copy, never on the shipped file.
    QFile::remove(appFile(kBase + QStringLiteral(".eng")));
    init(1033, true);
    // In editing mode a lookup of a new key writes it out. The write lands in the program folder,
    // and the shipped file keeps its bytes.
    TranText(QStringLiteral("New"), QStringLiteral("新"));
    EXPECT_TRUE(QFile::exists(appFile(kBase + QStringLiteral(".eng"))));
    QFile original(shipped + kBase + QStringLiteral(".eng"));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), QByteArray("[Messages]\nK=shipped\n"));
}

TEST_F(TranLangTest, WithoutALanguageLookupsGiveDefaultsAndNoFileIsMade)
{
    init(1041);
    EXPECT_EQ(TranText(QStringLiteral("K"), QStringLiteral("默认")), QStringLiteral("默认"));
    EXPECT_EQ(TranReadValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
              QStringLiteral("d"));
    // Writing is a no-op when no language is chosen, as the empty folder check below shows.
    TranWriteValue(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    TestWindow w;
    // Translating a window with no language leaves its texts as they are.
    TranslateComponent(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("测试"));
    // SetUp emptied the application folder, so any file here would have come from the calls above.
    EXPECT_TRUE(QDir(QString::fromStdString(testenv::appDir())).entryList(QDir::Files).isEmpty());
}

TEST_F(TranLangTest, MessageBoxesShowTranslatedTextsUnderTheTitle)
{
    writeFile(kBase + QStringLiteral(".eng"),
              "[Application]\nTitle=Caller ID\n[Messages]\nNoPort=Port not open\nCap=Warning\nFmt=Line %s\n");
    init(1033);
    QStringList shown;
    SetMessagePresenter([&](const QString& title, const QString& text, int flags) {
        shown << title + u'|' + text + u'|' + QString::number(flags);
        return IDNO;
    });
    // The presenter's answer is passed back as the message box result.
    EXPECT_EQ(TranMsgBox(QStringLiteral("NoPort"), QStringLiteral("端口未打开"), MB_YESNO), IDNO);
    TranMsgBoxData(QStringLiteral("NoPort"), QStringLiteral("端口未打开"), QStringLiteral("COM3"), MB_OK);
    TranMsgBoxFmt(QStringLiteral("Fmt"), QStringLiteral("线路 %s"), {QStringLiteral("2")}, MB_OK);
    TranMsgBoxCaption(QStringLiteral("NoPort"), QString(), QStringLiteral("Cap"), MB_ICONWARNING,
                      QStringLiteral("警告"));
    // The flags reach the presenter unchanged. TranMsgBoxData appends ": " and the data to the
    // translated text. TranMsgBoxCaption takes its title from the Cap key instead of the
    // application title.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Caller ID|Port not open|4"),
                                  QStringLiteral("Caller ID|Port not open: COM3|0"),
                                  QStringLiteral("Caller ID|Line 2|0"),
                                  QStringLiteral("Warning|Port not open|48")}));
}

TEST_F(TranLangTest, ATextWithoutAKeyIsShownAsItStandsAlsoWhileTranslating)
{
    // Editing mode with .chn and no file yet, so each keyed lookup writes its key into a new file.
    init(2052, true);
    QStringList titles, texts;
    SetMessagePresenter([&](const QString& title, const QString& text, int) {
        titles << title;
        texts << text;
        return IDOK;
    });
    // An empty key shows the default text as given and writes no entry; this is checked below by
    // the absence of any line starting with '='.
    for (const char* folder : {"/a", "/b"})
        TranMsgBox(QString(), QStringLiteral("不能创建目录：") + QLatin1String(folder), MB_OK);
    TranMsgBoxCaption(QString(), QStringLiteral("Invalid KeyName"), QString(), MB_OK,
                      QStringLiteral("SendKeys"));
    // Values go into placeholders: the key keeps the format, each box shows its own value.
    for (const char* name : {"x", "y"})
        TranMsgBoxCaptionFmt(QStringLiteral("Del_Fm"), QStringLiteral("删除 %s"), {QLatin1String(name)},
                             QStringLiteral("DelCaption"), MB_OK, QStringLiteral("删除"));
    EXPECT_EQ(texts, (QStringList{QStringLiteral("不能创建目录：/a"), QStringLiteral("不能创建目录：/b"),
                                  QStringLiteral("Invalid KeyName"), QStringLiteral("删除 x"),
                                  QStringLiteral("删除 y")}));
    // Only titles from the third box on are checked. Each shows the caption default, because no
    // caption key has a translation.
    EXPECT_EQ(titles.mid(2),
              (QStringList{QStringLiteral("SendKeys"), QStringLiteral("删除"), QStringLiteral("删除")}));
    const QString file = readFile(kBase + QStringLiteral(".chn"));
    EXPECT_FALSE(file.contains(QStringLiteral("\n="))) << file.toStdString();
    // The file stores the format under Del_Fm, not the text with the value filled in.
    EXPECT_TRUE(file.contains(QStringLiteral("\nDel_Fm=删除 %s\n"))) << file.toStdString();
    SetMessagePresenter({});
}

TEST_F(TranLangTest, WithoutAPresenterAWindowedProgramShowsAMessageBox)
{
    // Nothing here installs the QMessageBox presenter: linking common_qt does.
    writeFile(kBase + QStringLiteral(".eng"),
              "[Application]\nTitle=Caller ID\n[Messages]\nSave=Save the record?\n");
    init(1033);
    QString title, text;
    bool questionIcon = false, noIsDefault = false;
    // QMessageBox runs its own event loop while waiting. This timer fires inside that loop every
    // 10 ms, records the box's state and clicks No.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The modal widget is looked up on every tick, because the box exists only while
        // TranMsgBox waits.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        title = box->windowTitle();
        text = box->text();
        questionIcon = box->icon() == QMessageBox::Question;
        noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    QTimer safety;  // a box that does not take the click must not hang the test
    safety.setSingleShot(true);
    // After ten seconds, any modal box still open is closed with done(0), which ends its event
    // loop.
    QObject::connect(&safety, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->done(0);
    });
    safety.start(10000);
    // Clicking No must map to IDNO. MB_DEFBUTTON2 must make No the default button, and
    // MB_ICONQUESTION must give the question icon.
    EXPECT_EQ(TranMsgBox(QStringLiteral("Save"), QStringLiteral("保存吗？"),
                         MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(title, QStringLiteral("Caller ID"));
    EXPECT_EQ(text, QStringLiteral("Save the record?"));
    EXPECT_TRUE(questionIcon);
    EXPECT_TRUE(noIsDefault);
}

TEST_F(TranLangTest, WindowSectionSetsEveryKindOfControl)
{
    // The section name is upper case yet matches frmTest. Comment lines, lines without '=',
    // unknown controls and other sections are skipped. A bare control name such as Label1 sets its
    // caption, and everything after the first '=' is the value.
    writeFile(kBase + QStringLiteral(".chs"), "; hand-written\n"
                                              "[FRMTEST]\n"
                                              "Caption=Test = window\n"
                                              "Hint=the hint\n"
                                              "Label1=Name: a=b\n"
                                              "btnOK.Caption=OK\n"
                                              "btnOK.toolTip=press it\n"
                                              "btnOK.objectName=renamed\n"
                                              "ComboBox1.Items12=twelve\n"
                                              "ComboBox1.Items1234=two-three-four\n"
                                              "ComboBox1.Items999=beyond the list\n"
                                              "ComboBox1.Lines0=wrong kind\n"
                                              "RadioGroup1.Caption=Mode\n"
                                              "RadioGroup1.Items1=Network\n"
                                              "edPhone.Caption=Phone\n"
                                              "edPhone.Text=456\n"
                                              "Memo1.Lines1=second line\n"
                                              "DBGrid1.Columns2=Time\n"
                                              "DBNavigator1.Hints0=First\n"
                                              "actSave.Caption=Save\n"
                                              "actSave.Hint=Save the record\n"
                                              "NoSuchControl.Caption=ignored\n"
                                              "no equals sign here\n"
                                              "\n"
                                              "[frmOther]\n"
                                              "Label1=not this window\n");
    // This id selects the .chs file written above.
    init(1028);
    TestWindow w;
    TranslateComponent(&w.window);
    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Test = window"));
    EXPECT_EQ(w.window.toolTip(), QStringLiteral("the hint"));
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Name: a=b"));
    EXPECT_EQ(w.btnOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(w.btnOK->toolTip(), QStringLiteral("press it"));
    // objectName is refused as a property, so btnOK keeps its name.
    EXPECT_EQ(w.btnOK->objectName(), QStringLiteral("btnOK"));
    EXPECT_EQ(w.ComboBox1->itemText(12), QStringLiteral("twelve"));
    // Items1234 uses only its last three digits, 234. Items999 lies past the 300 items, and Lines
    // is not a list a combo box has, so both lines change nothing.
    EXPECT_EQ(w.ComboBox1->itemText(234), QStringLiteral("two-three-four"));
    EXPECT_EQ(w.ComboBox1->count(), 300);
    EXPECT_EQ(w.ComboBox1->itemText(0), QStringLiteral("0"));
    EXPECT_EQ(w.RadioGroup1->title(), QStringLiteral("Mode"));
    // Only Items1 was given, so the first radio button keeps its text.
    EXPECT_EQ(w.radio0->text(), QStringLiteral("串口"));
    EXPECT_EQ(w.radio1->text(), QStringLiteral("Network"));
    // edPhone.Caption lands on edPhone's buddy label.
    EXPECT_EQ(w.lblPhone->text(), QStringLiteral("Phone"));
    EXPECT_EQ(w.edPhone->text(), QStringLiteral("456"));
    // Lines1 replaces only the memo's second line.
    EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("第一行\nsecond line"));
    EXPECT_EQ(w.header(2), QStringLiteral("Time"));
    EXPECT_EQ(w.header(1), QStringLiteral("号码"));
    EXPECT_EQ(w.DBNavigator1->property("hints").toStringList(),
              (QStringList{QStringLiteral("First"), QStringLiteral("上一条")}));
    EXPECT_EQ(w.actSave->text(), QStringLiteral("Save"));
    EXPECT_EQ(w.actSave->toolTip(), QStringLiteral("Save the record"));
}

TEST_F(TranLangTest, MalformedListIndexIsLoggedAndTheRestStillApplies)
{
    writeFile(kBase + QStringLiteral(".eng"), "[frmTest]\n"
                                              "ComboBox1.ItemsXYZ=bad\n"
                                              "DBGrid1.ColumnsA=bad\n"
                                              "Memo1.Lines=bad\n"
                                              "Label1=still applied\n");
    init(1033);
    TestWindow w;
    // Captures the warnings that translation emits while this object is alive.
    QtMessageLog log;
    TranslateComponent(&w.window);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("still applied"));
    const QStringList warnings = log.lines();
    // One warning is expected per bad index, in file order, each naming its line; the first
    // warning also names the file.
    ASSERT_EQ(warnings.size(), 3) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("ComboBox1.ItemsXYZ=bad")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("common_tranlang_test.eng")));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("DBGrid1.ColumnsA")));
    EXPECT_TRUE(warnings[2].contains(QStringLiteral("Memo1.Lines")));
}

TEST(TranListIndex, LastThreeCharactersAfterLeadingNonDigits)
{
    struct Case {
        const char* property;
        int index;  // -1: not a number
    };
    // Digits must run from the end of the leading letters to the end of the name, and only the
    // last three count: Items1234 gives 234 and Items007 gives 7. A name with no digits or with a
    // trailing letter fails.
    const Case cases[] = {{"Items0", 0}, {"Items12", 12}, {"Items1234", 234}, {"Items007", 7},
                          {"Lines5", 5}, {"Items", -1},   {"ItemsX", -1},     {"Items1a", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        int index = -1;
        // index is compared only when parsing succeeds.
        EXPECT_EQ(tran::listIndex(QString::fromLatin1(c.property), index), c.index >= 0);
        if (c.index >= 0) {
            EXPECT_EQ(index, c.index);
        }
    }
}

TEST(TranFormatText, AWidthFromALanguageFileIsBounded)
{
    // A width this large would overflow and ask for gigabytes of padding.
    const QString out = tran::formatText(QStringLiteral("[%99999999999s|%-4294967301d]"),
                                         {QStringLiteral("ab"), QStringLiteral("7")});
    // Both widths are capped. 1022 spaces plus "ab" make 1024 characters, and "7" plus 1023 spaces
    // also make 1024.
    EXPECT_EQ(out, QStringLiteral("[") + QString(1022, u' ') + QStringLiteral("ab|7") + QString(1023, u' ') +
                       QStringLiteral("]"));
}

TEST_F(TranLangTest, EditingModeWritesTheSkeletonAndAddsOnlyMissingKeys)
{
    init(2052, true);
    ASSERT_EQ(TranExtension(), QStringLiteral(".chn"));
    // In editing mode the default is returned and its key is added to a new file.
    EXPECT_EQ(TranText(QStringLiteral("SaveAsk"), QStringLiteral("保存吗？")), QStringLiteral("保存吗？"));
    const QString file = kBase + QStringLiteral(".chn");
    const QString skeleton = readFile(file);
    // A new file starts with a [COMMON] block naming the language and its id, then an
    // [Application] block with empty entries, then [Messages].
    EXPECT_TRUE(skeleton.startsWith(
        QStringLiteral("[COMMON]\nLanguage=简体\nLanguageID=2052\n\n[Application]\nTitle=")))
        << skeleton.toStdString();
    EXPECT_TRUE(skeleton.contains(QStringLiteral("\nHint=\n\n[Messages]\nSaveAsk=保存吗？\n")));

    // A translator has worked on part of the window; those texts stay.
    TranWriteValue(QStringLiteral("frmTest"), QStringLiteral("Label1.Caption"), QStringLiteral("已译"));
    TranWriteValue(QStringLiteral("frmTest"), QStringLiteral("btnok"), QStringLiteral("已译按钮"));
    TranWriteValue(QStringLiteral("Messages"), QStringLiteral("SaveAsk"), QStringLiteral("已译消息"));
    TestWindow w;
    w.btnOK->setToolTip(QStringLiteral("按下"));
    TranslateComponent(&w.window);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("已译"));
    // The stored translation now wins over the default.
    EXPECT_EQ(TranText(QStringLiteral("SaveAsk"), QStringLiteral("保存吗？")), QStringLiteral("已译消息"));

    const QString text = readFile(file);
    // Missing keys are appended after the existing ones: captions as Control.Caption, tool tips as
    // Hint, and lists as one entry per index.
    const QStringList expected = {
        QStringLiteral("[frmTest]\nLabel1.Caption=已译\nbtnok=已译按钮\nCaption=测试\n"),
        QStringLiteral("\nbtnOK.Hint=按下\n"),
        QStringLiteral("\nComboBox1.Items0=0\n"),
        QStringLiteral("\nComboBox1.Items299=299\n"),
        QStringLiteral("\nRadioGroup1.Caption=方式\nRadioGroup1.Items0=串口\nRadioGroup1.Items1=网络\n"),
        QStringLiteral("\nedPhone.Caption=电话\nedPhone.Text=123\n"),
        QStringLiteral("\nMemo1.Lines0=第一行\nMemo1.Lines1=第二行\n"),
        QStringLiteral("\nDBGrid1.Columns0=编号\nDBGrid1.Columns1=号码\nDBGrid1.Columns2=时间\n"),
        QStringLiteral("\nDBNavigator1.Hints0=第一条\nDBNavigator1.Hints1=上一条\n"),
        QStringLiteral("\nactSave.Caption=保存\n"),
    };
    for (const QString& part : expected)
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\nin\n" << text.toStdString();
    // Buddy labels and grouped radio buttons are covered by their owners; empty texts are not offered.
    for (const char* absent :
         {"lblPhone.", "radio0.", "Label1.Caption=姓名", "btnOK.Caption", "Hint=\n[", "actSave.Hint="})
        EXPECT_FALSE(text.contains(QString::fromUtf8(absent))) << absent;

    // A second pass adds nothing and changes nothing.
    TestWindow again;
    // Existing keys are applied, not added again, so the file stays byte for byte the same.
    TranslateComponent(&again.window);
    EXPECT_EQ(readFile(file), text);
}

TEST_F(TranLangTest, ComponentTranslatesItsOwnerFromItsFileAndLooksUpThere)
{
    writeFile(QStringLiteral("tabvio.eng"), "[frmTest]\nLabel1=From tabvio\n[Messages]\nK=tabvio text\n");
    writeFile(kBase + QStringLiteral(".eng"), "[frmTest]\nLabel1=From program\n[Messages]\nK=program text\n");
    init(1033);
    {
        TestWindow w;
        // Constructing the component with a file name translates its parent window at once, from
        // tabvio.eng rather than from the program's own file.
        auto* tl = new TTranslateLanguage(&w.window, QStringLiteral("tabvio"));
        EXPECT_EQ(tl->objectName(), QStringLiteral("TL"));
        EXPECT_EQ(TTranslateLanguage::of(&w.window), tl);
        EXPECT_EQ(w.Label1->text(), QStringLiteral("From tabvio"));
        EXPECT_EQ(tl->GetText(QStringLiteral("K"), QString()), QStringLiteral("tabvio text"));
        EXPECT_EQ(tl->property("FileName").toString(), QStringLiteral("tabvio"));
    }
    {
        TestWindow w;
        // Without a file name, the component uses the program's own language file.
        auto* tl = new TTranslateLanguage(&w.window);
        EXPECT_EQ(w.Label1->text(), QStringLiteral("From program"));
        EXPECT_EQ(tl->GetText(QStringLiteral("K"), QString()), QStringLiteral("program text"));
        w.Label1->setText(QStringLiteral("changed"));
        // Translate reapplies the file, overwriting a text changed since the first pass.
        tl->Translate(&w.window);
        EXPECT_EQ(w.Label1->text(), QStringLiteral("From program"));
    }
}

TEST_F(TranLangTest, Gb18030LanguageFileIsRead)
{
    // "[Messages]\nK=来电\n" in GB18030
    writeFile(kBase + QStringLiteral(".chs"), "[Messages]\nK=\xC0\xB4\xB5\xE7\n");
    init(1028);
    // The lookup returns the decoded text, so the reader handles this encoding in a .chs file.
    EXPECT_EQ(TranText(QStringLiteral("K"), QString()), QStringLiteral("来电"));
}

TEST_F(TranLangTest, QtOwnTextsAndDateFormatsFollowTheChosenLanguage)
{
    struct Case {
        int languageId;
        const char* okButton;
        const char* monday;
    };
    const Case cases[] = {
        {2052, "确定", "星期一"},
        {1028, "確定", "星期一"},
        {1033, "OK", "Monday"},
    };
    const QDate monday(2026, 11, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageId);
        init(c.languageId);
        // Qt's own button texts must follow the language chosen by init.
        QMessageBox box(QMessageBox::Information, QString(), QString(), QMessageBox::Ok);
        EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QString::fromUtf8(c.okButton));
        EXPECT_TRUE(QLocale().toString(monday, QLocale::LongFormat).contains(QString::fromUtf8(c.monday)))
            << qPrintable(QLocale().toString(monday, QLocale::LongFormat));
    }
    // Restores a known language for tests that run after this one.
    init(2052);
}
