// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line decoder against the encoder: a code made by the program reads back on its day.
#include "ringdesk/core/encodestr.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs the program whose path is compiled in as DTMFCODE_PROGRAM and waits up to 10 s; it returns
// trimmed stdout and stores the exit code.
QString run(const QStringList& args, int* exitCode)
{
    QProcess p;
    p.start(QStringLiteral(DTMFCODE_PROGRAM), args);
    EXPECT_TRUE(p.waitForFinished(10000));
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST(DtmfCodeTool, DecodesTheProgramsCodesOnTheirDay)
{
    // Codes are made for a fixed day and decoded with that same day as the date argument.
    const std::int64_t day = encodestr::dayNumber(2026, 12, 13);
    int rc = 0;
    for (const auto& [digits, moment] :
         {std::pair{"000123987", 99}, {"5", 8'639'999}, {"31415926535", 4'321'000}}) {
        const auto code = EncodeDtmfAt(digits, day, moment);
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(run({"decode", QString::fromStdString(*code), "2026-12-13"}, &rc),
                  QString::number(QString(digits).toLongLong()));
        EXPECT_EQ(rc, 0);
    }
    const QString code = run({"encode", "4711"}, &rc);
    EXPECT_EQ(rc, 0);
    // The code is made at the current time, so only whether it decodes for `day` is checked, not
    // its digits.
    EXPECT_EQ(DecodeDtmf(code.toStdString(), day).has_value(), true);
    // A bad code, a '#' in the digits, a wrongly written date and an unknown command must each
    // exit non-zero.
    for (const QStringList& bad : {QStringList{"decode", "!"}, QStringList{"encode", "12#"},
                                   QStringList{"decode", "abc", "13.12.2026"}, QStringList{"frob"}}) {
        run(bad, &rc);
        EXPECT_NE(rc, 0) << bad.join(' ').toStdString();
    }
}

}  // namespace
