// SPDX-License-Identifier: GPL-3.0-or-later
// The one JSON message of a call.
#include "ringwatch/outputs/callmessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

// isoTime is checked against three kinds of QDateTime: a fixed offset, UTC and local time, so that
// each result names its zone.
TEST(CallMessage, TimeCarriesItsOffsetFromUtc)
{
    const QDate d(2024, 3, 5);
    const QTime t(8, 7, 6);
    // An offset of 8 * 3600 seconds is written as "+08:00", while UTC (next check) is written with
    // "Z" and not "+00:00".
    EXPECT_EQ(callmessage::isoTime(QDateTime(d, t, QTimeZone(8 * 3600))),
              QStringLiteral("2024-03-05T08:07:06+08:00"));
    EXPECT_EQ(callmessage::isoTime(QDateTime(d, t, QTimeZone::utc())), QStringLiteral("2024-03-05T08:07:06Z"));
    // A local time, as the box session gives it, still names its offset.
    const QString local = callmessage::isoTime(QDateTime(d, t));
    // The local zone of the machine is not known, so only some offset marker is required: a "Z", a
    // "+", or a third "-" beyond the two in the date, which means a negative offset.
    EXPECT_TRUE(local.contains(QLatin1Char('Z')) || local.contains(QLatin1Char('+')) || local.count(QLatin1Char('-')) == 3)
        << local.toStdString();
}

TEST(CallMessage, JsonHoldsEveryFieldAndSurvivesQuotesAndChinese)
{
    // The name mixes double quotes and non-ASCII text, so the message must escape and encode it
    // for fromJson to give back the same string.
    AnnouncedCall call{QStringLiteral("13912345678"),
                       QDateTime(QDate(2024, 3, 5), QTime(8, 7, 6), QTimeZone(8 * 3600)),
                       QStringLiteral("张三 \"老板\""), true};
    const QByteArray json = callmessage::json(call, QStringLiteral("2"));
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(o.value(QStringLiteral("number")).toString(), call.number);
    EXPECT_EQ(o.value(QStringLiteral("time")).toString(), QStringLiteral("2024-03-05T08:07:06+08:00"));
    EXPECT_EQ(o.value(QStringLiteral("name")).toString(), call.name);
    EXPECT_EQ(o.value(QStringLiteral("line")).toString(), QStringLiteral("2"));
    EXPECT_TRUE(o.value(QStringLiteral("keyedDigits")).toBool());
    // The message is compact, with no line break inside it.
    EXPECT_FALSE(json.contains('\n'));
}
