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

QString tempPath(const QString& name)
{
    return QString::fromStdString(testenv::root()) + u'/' + name;
}

TEST(TemplateXml, EveryPropertyReadsBackAsWritten)
{
    ReportTemplate t = callListLayout();
    t.page = {148, 210, 5, 6, 7, 8};
    ReportObject& o = t.bands[0].objects[0];
    o.text = QStringLiteral("<&> 'quote' \"dq\" 中文\nsecond line");
    o.font = {QStringLiteral("WenQuanYi Zen Hei"), 11.5, true, true, true};
    o.hAlign = HAlign::Right;
    o.vAlign = VAlign::Bottom;
    o.frame = FrameLeft | FrameBottom;
    o.lineWidth = 0.35;
    t.setVariable(QStringLiteral("查询条件"), QStringLiteral("' Where [User] Like ''张%'''"));

    const TemplateReadResult back = readTemplate(writeTemplate(t));
    ASSERT_TRUE(back.ok) << back.error.toStdString();
    EXPECT_EQ(back.report, t);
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
    for (const auto& c : cases) {
        const TemplateReadResult r = readTemplate(c.data);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.reason))) << c.what << ": " << r.error.toStdString();
    }
}

TEST(TemplateXml, EveryTruncationIsRefused)
{
    const QByteArray good = writeTemplate(contactListLayout());
    const qsizetype end = good.lastIndexOf("</ringreport>") + qsizetype(qstrlen("</ringreport>"));
    for (qsizetype n = 0; n < end; n += 3)
        EXPECT_FALSE(readTemplate(good.left(n)).ok) << n << " of " << end << " bytes";
    EXPECT_TRUE(readTemplate(good.left(end)).ok);
}

TEST(TemplateXml, ElementsOfLaterVersionsAreSkipped)
{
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
    const TemplateReadResult refused = loadTemplateFile(other.fileName());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("notes.fr3 不是报表模板")))
        << refused.error.toStdString();

    // A folder in the way of the file: the save fails and says so.
    QDir().mkpath(tempPath(QStringLiteral("blocked.fr3")));
    EXPECT_FALSE(saveTemplateFile(callListLayout(), tempPath(QStringLiteral("blocked.fr3")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("blocked.fr3"))) << error.toStdString();
}

}  // namespace
