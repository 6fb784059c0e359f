// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/codepage.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            m_had = true;
            m_old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

} // namespace

TEST(Codepage, ChineseRoundTripsThroughGb18030)
{
    // "通讯端口" in GB2312 (a subset of GB18030) is 0xCDA8 0xD1B6 0xB6CB 0xBFDA.
    EXPECT_EQ(utf8ToGb18030("通讯端口"), "\xCD\xA8\xD1\xB6\xB6\xCB\xBF\xDA");
    // The full-width exclamation mark is 0xA3A1.
    EXPECT_EQ(utf8ToGb18030("Link Successful！"), "Link Successful\xA3\xA1");
    for (const char* text :
         {"通讯端口", "Link Successful！", "", "plain ASCII", "繁體 來電顯示 €", "😀 beyond the BMP"}) {
        std::string gb = utf8ToGb18030(text);
        EXPECT_EQ(gb18030ToUtf8(gb), text) << text;
    }
}

TEST(Codepage, BrokenInputIsReplacedNotDropped)
{
    // A cut-off GB18030 double byte at the end and a lone trail byte become U+FFFD.
    EXPECT_EQ(gb18030ToUtf8("ab\xCD"), "ab\xEF\xBF\xBD");
    EXPECT_EQ(gb18030ToUtf8("\xCD\xA8\xFF"
                            "x"),
              "通\xEF\xBF\xBDx");
    // Invalid UTF-8 becomes '?' on the way out, and the text around it survives.
    EXPECT_EQ(utf8ToGb18030("a\xFF"
                            "b"),
              "a?b");
}

TEST(Codepage, Utf8ValidityTest)
{
    struct Case {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"", true},
        {"ASCII only", true},
        {"通讯端口", true},
        {"\xF0\x9F\x98\x80", true},                  // U+1F600
        {"\xCD\xA8\xD1\xB6", true},                  // GB18030 "通讯" happens to be valid UTF-8 as well
        {"\xCD\xA8\xD1\xB6\xB6\xCB\xBF\xDA", false}, // GB18030 "通讯端口"
        {"\xC0\xAF", false},                         // overlong '/'
        {"\xE0\x80\xAF", false},                     // overlong, three bytes
        {"\xED\xA0\x80", false},                     // surrogate
        {"\xF4\x90\x80\x80", false},                 // above U+10FFFF
        {"\xE9\x80", false},                         // cut off
        {"\x80", false},                             // lone continuation byte
        {"\xEF\xBF\xBD", true},                      // U+FFFD itself
    };
    for (const auto& c : cases)
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << testing::PrintToString(std::string(c.bytes));
}

TEST(Codepage, AnsiIsGb18030UnlessUtf8IsChosen)
{
    {
        ScopedEnv env("RINGSUITE_CODEPAGE", nullptr);
        EXPECT_EQ(ansiCodePageName(), "GB18030");
        EXPECT_EQ(utf8ToAnsi("通讯端口"), utf8ToGb18030("通讯端口"));
        EXPECT_EQ(ansiToUtf8("\xCD\xA8\xD1\xB6"), "通讯");
    }
    for (const char* value : {"UTF-8", "utf8"}) {
        ScopedEnv env("RINGSUITE_CODEPAGE", value);
        EXPECT_EQ(ansiCodePageName(), "UTF-8");
        EXPECT_EQ(utf8ToAnsi("通讯端口"), "通讯端口");
        EXPECT_EQ(ansiToUtf8("通讯端口"), "通讯端口");
        EXPECT_EQ(ansiToUtf8("a\xFF"), "a\xEF\xBF\xBD"); // peers' bad bytes never pass on as-is
    }
}

TEST(Codepage, FileTextIsUtf8WhenValidElseGb18030)
{
    EXPECT_EQ(fileTextToUtf8("[通讯端口]\r\nPortName=COM1\r\n"), "[通讯端口]\r\nPortName=COM1\r\n");
    EXPECT_EQ(fileTextToUtf8("[\xCD\xA8\xD1\xB6\xB6\xCB\xBF\xDA]\r\n"), "[通讯端口]\r\n");
    EXPECT_EQ(fileTextToUtf8("\xEF\xBB\xBF[COMMON]\n"), "[COMMON]\n");
}
