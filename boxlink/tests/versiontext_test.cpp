// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/versiontext.h"

#include <gtest/gtest.h>

using boxlink::VersionTextCollector;

TEST(VersionTextCollector, TakesTheTextFromTheMarkerToTheCarriageReturn)
{
    VersionTextCollector c;
    // No text is returned until a carriage return follows the V marker. Here "no" + "ise V3.0" +
    // "1 2009\r" yields "V3.01 2009", and the trailing "V9\r" is discarded.
    EXPECT_FALSE(c.append(QByteArray("\x00\xffno", 4)));
    EXPECT_FALSE(c.append("ise V3.0"));
    EXPECT_EQ(c.append("1 2009\rV9\r"), QString("V3.01 2009"));
    EXPECT_TRUE(c.buffer().isEmpty());  // the rest of that arrival goes too
}

TEST(VersionTextCollector, ACarriageReturnBeforeTheMarkerGivesAnEmptyText)
{
    VersionTextCollector c;
    EXPECT_FALSE(c.append("abc\r"));
    // "abc\r" returns nothing because no marker has arrived yet. Once a V arrives, the earlier
    // carriage return closes the text as empty.
    EXPECT_EQ(c.append("xyzV1"), QString());
    EXPECT_TRUE(c.buffer().isEmpty());
}

TEST(VersionTextCollector, ALongBufferKeepsTwoHundredCharactersFromThe180th)
{
    VersionTextCollector c;
    QByteArray noise(201, 'x');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char('a' + i % 20);
    EXPECT_FALSE(c.append(noise));
    // With 201 bytes, mid(179, 200) keeps the last 22 characters.
    EXPECT_EQ(c.buffer(), noise.mid(179, 200));
}
