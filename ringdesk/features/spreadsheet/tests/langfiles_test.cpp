// SPDX-License-Identifier: GPL-3.0-or-later
// The feature's messages are translated alike in every shipped language file.
#include <QFile>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Collects the text before the first '=' on each line, skipping lines that start with '[' and
// lines whose '=' is missing or first. A file that fails to open is reported as a failure, yet
// reads as an empty set, so the comparison below still runs. Repeated keys count once.
QSet<QString> keys(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    QSet<QString> out;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const int eq = line.indexOf(u'=');
        if (eq > 0 && !line.startsWith(u'['))
            out << line.left(eq);
    }
    return out;
}

}  // namespace

TEST(SpreadsheetLanguageFiles, EnglishAndTraditionalChineseHoldTheSameMessages)
{
    const QString dir = QStringLiteral(SPREADSHEETS_LANG_DIR);
    const QSet<QString> eng = keys(dir + QStringLiteral("/spreadsheets.eng"));
    const QSet<QString> chs = keys(dir + QStringLiteral("/spreadsheets.chs"));
    // Only the key sets are compared, so the translated texts may differ freely and the order of
    // lines does not matter.
    EXPECT_EQ(eng, chs);
    for (const char* key : {"ExportDone", "ImportDone", "ImportStopped", "ImportStoreFailed", "ImportUnreadable",
                            "ImportNoHeadings", "ExcelNotInstall", "LinkReadStopped", "SpreadsheetFilter"})
        EXPECT_TRUE(eng.contains(QLatin1String(key))) << key;
}
