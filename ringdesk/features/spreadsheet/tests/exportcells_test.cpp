// SPDX-License-Identifier: GPL-3.0-or-later
// The export's per-column conversions against the general ones they stand in for, and a cancelled
// export that must leave the earlier file as it was.
#include "memorytable.h"
#include "ringdesk/features/spreadsheet/exportcells.h"
#include "ringdesk/features/spreadsheet/exportresult.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sheets;

namespace {

// Each value goes through the export's per-column conversions and through the general ones. Any
// shortcut the export takes for a column kind must therefore reach the same answer, even for a
// malformed date, a T separator, full-width digits, typed date values, an invalid QVariant or a
// null string.
TEST(ExportCells, DateTimesAndTextsComeOutAsTheGeneralConversionsGiveThem)
{
    const QVariant values[] = {
        QStringLiteral("2024-05-01 08:30:00"),
        QStringLiteral("1999-12-31 23:59:59"),
        QStringLiteral("2024/5/1 8:30"),        // another way of writing one
        QStringLiteral("2024-02-30 10:00:00"),  // no such day
        QStringLiteral("2024-05-01 24:00:00"),  // no such hour
        QStringLiteral("2024-05-01T08:30:00"),
        QStringLiteral("２０２４-05-01 08:30:00"),  // wide digits are no date
        QStringLiteral("not a date at all, 19c"),
        QDateTime(QDate(2023, 3, 4), QTime(5, 6, 7)),
        QDate(2023, 3, 4),
        QVariant(),
        QString(),
    };
    for (const QVariant& v : values) {
        SCOPED_TRACE(v.toString().toStdString());
        // Every value is tried as each of the three kinds, not only its natural one; on a mismatch
        // the kind is printed as its integer.
        for (FieldKind kind : {FieldKind::DateTime, FieldKind::Text, FieldKind::Other})
            EXPECT_EQ(cellText(v, kind), valueText(v, kind)) << int(kind);
        DateTimeParts parts;
        const QDateTime expected = valueDateTime(v);
        // ASSERT ends this value's check if the two disagree on whether it is a date-time at all,
        // so the parts are compared only when both found one.
        ASSERT_EQ(dateTimeParts(v, parts), expected.isValid());
        if (expected.isValid()) {
            // The parts carry whole seconds only, so the rebuilt value is compared down to the
            // second.
            EXPECT_EQ(QDateTime(QDate(parts.year, parts.month, parts.day),
                                QTime(parts.hour, parts.minute, parts.second)),
                      expected);
        }
    }
}

// Wide characters count two columns and narrow ones one: "a张b" gives 1 + 2 + 1 = 4, while the
// half-width katakana counts 1. Each case is also held against displayWidth, so the two measures
// cannot drift apart.
TEST(ExportCells, TextColumnsCountWideCharactersTwice)
{
    const struct {
        const char* text;
        int columns;
    } cases[] = {{"", 0}, {"abc", 3}, {"张三", 4}, {"a张b", 4}, {"ｱ", 1}, {"\xF0\xA0\x80\x80x", 3}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(textColumns(text), c.columns) << c.text;
        EXPECT_EQ(textColumns(text), displayWidth(text)) << c.text;
    }
}

// The 5000 rows give the progress callback room to be called several times. It returns false once
// done reaches 2000, so the export is stopped part way through.
TEST(ExportCancel, ACancelledExportLeavesNoFileAndTheOldFileUntouched)
{
    QTemporaryDir dir;
    const QVector<Field> fields{{QStringLiteral("User")}, {QStringLiteral("CDate"), FieldKind::DateTime}};
    QVector<QVector<QVariant>> rows;
    for (int i = 0; i < 5000; ++i)
        rows.append({QStringLiteral("Caller%1").arg(i), QStringLiteral("2024-05-01 08:30:00")});
    for (const char* name : {"calls.xlsx", "calls.txt"}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QLatin1String(name));
        const QString fresh = dir.filePath(QStringLiteral("fresh-") + QLatin1String(name));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the earlier export");
        }
        // The export is cancelled once over the existing file and once to a name that does not
        // exist yet.
        for (const QString& target : {path, fresh}) {
            fixtures::VectorTable table(fields, rows);
            qint64 asked = 0;
            const ExportOutcome out = exportFile(table, {}, target, [&asked](qint64 done, qint64) {
                ++asked;
                return done < 2000;  // stops part way through
            });
            EXPECT_TRUE(out.cancelled);
            EXPECT_FALSE(out.ok);
            // More than one call shows that the cancel came after progress had been reported, not
            // at the first call.
            EXPECT_GT(asked, 1);
        }
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the earlier export"));
        EXPECT_FALSE(QFile::exists(fresh));
    }
    // Nothing half-written is left beside them, hidden or not.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("calls.txt"), QStringLiteral("calls.xlsx")}));
}

}  // namespace
