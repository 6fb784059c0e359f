// SPDX-License-Identifier: GPL-3.0-or-later
// The template file format: what is written reads back the same, and what is not a template is
// refused with a reason instead of half a report.
#include "ringdesk/features/reports/builtinlayouts.h"
#include "ringdesk/features/reports/templatexml.h"
#include "testing/testenvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace report;

namespace {

// Tests the template file format through writeTemplate, readTemplate, loadTemplateFile and
// saveTemplateFile: a written template must read back equal, and anything that is not a whole
// template must come back with ok false and an error containing a given piece of text. Most tests
// are tables of cases run through one loop. templateWith and repeated build large or hostile
// documents from small pieces. Files are created under testenv::root() through tempPath, which
// joins the root and a relative name with a slash.
QString tempPath(const QString& name)
{
    return QString::fromStdString(testenv::root()) + u'/' + name;
}

TEST(TemplateXml, EveryPropertyReadsBackAsWritten)
{
    ReportTemplate t = callListLayout();
    // Width 148, height 210, then the four margins 5 to 8; all six differ, so a field read into
    // the wrong member would break the equality below.
    t.page = {148, 210, 5, 6, 7, 8};
    ReportObject& o = t.bands[0].objects[0];
    // XML special characters, both quote kinds, non-Latin text and a newline, which the writer has
    // to escape and the reader has to restore exactly.
    o.text = QStringLiteral("<&> 'quote' \"dq\" 中文\nsecond line");
    o.font = {QStringLiteral("WenQuanYi Zen Hei"), 11.5, true, true, true};
    o.hAlign = HAlign::Right;
    o.vAlign = VAlign::Bottom;
    o.frame = FrameLeft | FrameBottom;
    o.lineWidth = 0.35;
    // A value with quotes doubled inside quotes; it must come back character for character.
    t.setVariable(QStringLiteral("查询条件"), QStringLiteral("' Where [User] Like ''张%'''"));

    const TemplateReadResult back = readTemplate(writeTemplate(t));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.report, t);
    // The built-in layouts must round-trip unchanged as well.
    for (const ReportTemplate& builtin : {contactListLayout(), emptyLayout()})
        EXPECT_EQ(readTemplate(writeTemplate(builtin)).report, builtin);
}

TEST(TemplateXml, WhatIsNotATemplateIsRefusedWithTheReason)
{
    const QByteArray good = writeTemplate(callListLayout());
    const struct {
        const char* what;
        QByteArray data;
        const char* reason;  // a piece of the message
    } cases[] = {
        {"empty file", QByteArray(), "空"},
        {"truncated", good.left(good.size() / 2), "行"},
        {"cut after the last band", good.left(good.lastIndexOf("</ringreport>")), "行"},
        {"not XML", "Tele;User;Tele1\n123;张三;456\n", "行"},
        {"XML of another kind", "<?xml version=\"1.0\"?><html><body/></html>", "<html>"},
        {"newer version", "<ringreport version=\"9\"/>", "版本“9”"},
        {"unknown band", "<ringreport version=\"1\"><band kind=\"Sideways\"/></ringreport>", "Sideways"},
        {"bad number", "<ringreport version=\"1\"><band kind=\"MasterData\" height=\"six\"/></ringreport>",
         "six"},
        {"margins eat the page",
         "<ringreport version=\"1\"><page width=\"50\" left=\"30\" right=\"30\"/></ringreport>", "页边距"},
    };
    // Every case must be refused, and its error must contain the case's piece of text; the case
    // name is printed when it is not.
    for (const auto& c : cases) {
        const TemplateReadResult r = readTemplate(c.data);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << r.error.toStdString();
    }
}

// Wraps content in a version 1 root element; prolog goes before the root, which the hostile cases
// use for a DOCTYPE.
QByteArray templateWith(const QByteArray& inside, const QByteArray& prolog = {})
{
    return prolog + "<ringreport version=\"1\">" + inside + "</ringreport>";
}

// Appends times copies of element, each with every '#' replaced by that copy's index from 0 to
// times-1, so generated names such as T0, T1 stay distinct.
QByteArray repeated(const QByteArray& element, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += QByteArray(element).replace("#", QByteArray::number(i));
    return out;
}

TEST(TemplateXml, HostileTemplatesAreRefusedWithTheLimitTheyPass)
{
    const QByteArray object = "<text name=\"T#\">x</text>";
    // A 4000-byte internal entity; referenced 500000 times it would expand to about 2,000,000,000
    // bytes, and the reader is expected to refuse the DOCTYPE instead.
    const QByteArray entity = "<!DOCTYPE ringreport [<!ENTITY e \"" + QByteArray(4000, 'x') + "\">]>";
    const struct {
        const char* what;
        QByteArray data;
        const char* reason;  // a piece of the message; none when accepted
    } cases[] = {
        {"an entity used many times",
         templateWith("<band kind=\"MasterData\"><text>" + repeated("&e;", 500000) + "</text></band>", entity),
         "<!DOCTYPE>"},
        {"a document type without entities", templateWith({}, "<!DOCTYPE ringreport>"), "<!DOCTYPE>"},
        {"over 10 MB", templateWith("<band kind=\"MasterData\"><text>" + QByteArray(10 << 20, 'x') + "</text></band>"),
         "10 MB"},
        {"10,001 objects", templateWith("<band kind=\"MasterData\">" + repeated(object, 10000) + "</band>"),
         "10000"},
        {"10,000 objects", templateWith("<band kind=\"MasterData\">" + repeated(object, 9999) + "</band>"), nullptr},
        {"10,001 bands", templateWith(repeated("<band kind=\"PageHeader\"/>", 10001)), "10000"},
        {"200,000 variables", templateWith(repeated("<variable name=\"V#\" value=\"'v'\"/>", 200000)), "1000"},
        {"1,000 variables", templateWith(repeated("<variable name=\"V#\" value=\"'v'\"/>", 1000)), nullptr},
        {"a height that is not a number", templateWith("<band kind=\"MasterData\" height=\"nan\"/>"), "nan"},
        {"an endless width", templateWith("<band kind=\"MasterData\"><text width=\"inf\"/></band>"), "inf"},
    };
    // A case whose reason is null must be accepted; every other case must be refused with an error
    // containing its reason. The failure message shows at most the first 200 characters of the
    // error.
    for (const auto& c : cases) {
        const TemplateReadResult r = readTemplate(c.data);
        EXPECT_EQ(r.ok, c.reason == nullptr) << c.what << ": " << r.error.left(200).toStdString();
        if (c.reason) {
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << r.error.toStdString();
        }
    }

    // Variables of the same name in any case stay one, the last value kept, even past the limit's count.
    const TemplateReadResult same =
        readTemplate(templateWith(repeated("<variable name=\"Var\" value=\"'#'\"/>", 1500) +
                                  "<variable name=\"VAR\" value=\"'last'\"/>"));
    // There are 1501 variables, but their names differ only in case, so they count as one and the
    // 1000 limit is not reached. The name stays as first written ("Var"), and the value is the
    // last one given.
    ASSERT_TRUE(same.ok) << same.error.toStdString();
    EXPECT_EQ(same.report.variables, (QList<ReportVariable>{{QStringLiteral("Var"), QStringLiteral("'last'")}}));

    // A file over the limit is refused before it is read, with its name.
    const QString big = tempPath(QStringLiteral("big.fr3"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over kMaxTemplateBytes; the content does not matter, because the refusal must come
    // from the size alone and name both the file and the limit.
    ASSERT_TRUE(f.resize(kMaxTemplateBytes + 1));
    f.close();
    const TemplateReadResult file = loadTemplateFile(big);
    EXPECT_FALSE(file.ok);
    EXPECT_TRUE(file.error.contains(QStringLiteral("big.fr3")) && file.error.contains(QStringLiteral("10 MB")))
        << file.error.toStdString();
    // Deleted so the oversized file does not stay under the test root.
    QFile::remove(big);
}

TEST(TemplateXml, EveryTruncationIsRefused)
{
    const QByteArray good = writeTemplate(contactListLayout());
    // end is the offset just past the closing root tag, so the full-length check below ends
    // exactly at that tag.
    const qsizetype end = good.lastIndexOf("</ringreport>") + qsizetype(qstrlen("</ringreport>"));
    // Prefixes are tried at every third length from 0; each one must be refused, while the prefix
    // of length end must be accepted.
    for (qsizetype n = 0; n < end; n += 3)
        EXPECT_FALSE(readTemplate(good.left(n)).ok) << n << " of " << end << " bytes";
    EXPECT_TRUE(readTemplate(good.left(end)).ok);
}

TEST(TemplateXml, ElementsOfLaterVersionsAreSkipped)
{
    // The watermark at top level and the picture inside the band are unknown elements. They must
    // be skipped, while the band and the text after them are still read with their attributes.
    const TemplateReadResult r = readTemplate(
        "<ringreport version=\"1\"><watermark>x</watermark><band kind=\"PageFooter\" height=\"9\">"
        "<picture/><text name=\"A\" left=\"1\" top=\"2\" width=\"3\" height=\"4\">[Page]</text></band>"
        "</ringreport>");
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    ASSERT_EQ(r.report.bands.size(), 1);
    EXPECT_EQ(r.report.bands[0].height, 9);
    ASSERT_EQ(r.report.bands[0].objects.size(), 1);
    EXPECT_EQ(r.report.bands[0].objects[0].rect, QRectF(1, 2, 3, 4));
    EXPECT_EQ(r.report.bands[0].objects[0].text, QStringLiteral("[Page]"));
}

TEST(TemplateXml, FilesAreSavedIntoNewFoldersAndRefusalsNameTheFile)
{
    // The Report folder is deleted first, so saveTemplateFile has to create the missing folders
    // itself.
    const QString path = tempPath(QStringLiteral("app/Report/TeleLogs.fr3"));
    QDir(tempPath(QStringLiteral("app/Report"))).removeRecursively();
    QString error;
    ASSERT_TRUE(saveTemplateFile(callListLayout(), path, &error)) << error.toStdString();
    const TemplateReadResult loaded = loadTemplateFile(path);
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(loaded.report, callListLayout());

    QFile other(tempPath(QStringLiteral("notes.fr3")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("just some notes\n");
    other.close();
    // A plain text file is refused, and the error names the file.
    const TemplateReadResult refused = loadTemplateFile(other.fileName());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("notes.fr3 不是报表模板")))
        << refused.error.toStdString();

    // A folder in the way of the file: the save fails and says so.
    QDir().mkpath(tempPath(QStringLiteral("blocked.fr3")));
    // A directory at the target path makes the save fail, and the error must name that path.
    EXPECT_FALSE(saveTemplateFile(callListLayout(), tempPath(QStringLiteral("blocked.fr3")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("blocked.fr3"))) << error.toStdString();
}

}  // namespace
