// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/inifile.h"

#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so CR bytes survive the comparison. A missing file gives an
// empty string.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode, so "\n" and "\r\n" are written byte for byte.
    std::ofstream(path, std::ios::binary) << bytes;
}

class IniFileTest : public ::testing::Test {
protected:
    // Each test gets its own file, named after the test. The file is removed first, so every test
    // starts without one.
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = testenv::root() + "/" + info->name() + ".ini";
        fs::remove(m_path);
        SetIniFileName(m_path);
    }
    std::string m_path;
};

// Reference font. The tests show that FontToStr writes its colour 0x800000 as clNavy.
FontDesc navyBold()
{
    FontDesc f;
    f.name = "宋体";
    f.size = 9;
    f.bold = true;
    f.color = 0x800000;
    f.charset = 134;
    return f;
}

}  // namespace

TEST(FontString, WritesNameSizeFlagsColourNameAndCharset)
{
    // Fields are name, size, four flag digits (bold, italic, underline, strikeOut), colour and
    // charset. So "1000" is bold only and "0111" is the other three flags.
    EXPECT_EQ(FontToStr(navyBold()), "宋体,9,1000,clNavy,134");
    FontDesc f;
    f.name = "Arial";
    f.size = 12;
    f.italic = f.underline = f.strikeOut = true;
    // A colour with no name is written as "$" plus eight hex digits.
    f.color = 0x00FF00AA;
    f.charset = 0;
    EXPECT_EQ(FontToStr(f), "Arial,12,0111,$00FF00AA,0");
}

TEST(FontString, ReadsWhatItWrites)
{
    FontDesc f;
    StrToFont("宋体,9,1000,clNavy,134", f);
    EXPECT_EQ(f, navyBold());
    StrToFont("Arial,12,0111,$00FF00AA,0", f);
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.color, 0x00FF00AA);
    EXPECT_FALSE(f.bold);
    EXPECT_TRUE(f.strikeOut);
    // Colour names match in any letter case: this one reads as 0x80000008, the same as
    // clWindowText.
    StrToFont("x,9,0000,CLWINDOWTEXT,1", f);  // colour names in any case
    EXPECT_EQ(f.color, static_cast<TColor>(0x80000008));
}

TEST(FontString, WithoutCharsetKeepsTheFontsCharset)
{
    FontDesc f = navyBold();
    f.charset = 77;
    // With only four fields, the font's own charset (77) is kept.
    StrToFont("宋体,10,0000,clWindowText", f);
    EXPECT_EQ(f.size, 10);
    EXPECT_FALSE(f.bold);
    EXPECT_EQ(f.color, static_cast<TColor>(0x80000008));
    EXPECT_EQ(f.charset, 77);
}

TEST(FontString, MalformedTextsFailAndReadIniFontGivesTheDefault)
{
    struct Case {
        const char* text;
        const char* message;  // empty: any conversion error
    };
    const Case cases[] = {
        {"宋体,9,100,clBlack,134", "Invalid string to font conversion."},
        {"Arial,x,0000,clBlack,0", ""},
        {"Arial", "Invalid string to font conversion."},
        {"Arial,9", "Invalid string to font conversion."},
        {"Arial,9,00a0,clBlack,0", ""},
        {"Arial,9,0000,clNoSuchColour,0", ""},
        {"Arial,9,0000,clBlack,one", ""},
    };
    const std::string path = testenv::root() + "/fonts.ini";
    SetIniFileName(path);
    FontDesc def;
    def.name = "Default";
    def.size = 11;
    // Each text must throw FontConversionError. Once stored, ReadIniFont must replace the navyBold
    // starting value with def whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        FontDesc f;
        try {
            StrToFont(c.text, f);
            ADD_FAILURE() << "no conversion error";
        } catch (const FontConversionError& e) {
            // An empty message accepts any conversion error text.
            if (*c.message) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
        WriteIniString("Fonts", "Font", c.text);
        FontDesc read = navyBold();
        ReadIniFont("Fonts", "Font", def, read);
        EXPECT_EQ(read, def);
    }
}

TEST(ColourNames, FirstNameOfAValueAndHexOtherwise)
{
    EXPECT_EQ(ColorToString(0), "clBlack");
    // Where several names share a value, the first name is written.
    EXPECT_EQ(ColorToString(0xF0CAA6), "clSkyBlue");
    EXPECT_EQ(ColorToString(static_cast<TColor>(0x8000000F)), "clBtnFace");
    EXPECT_EQ(ColorToString(0x1FFFFFFF), "clNone");
    EXPECT_EQ(ColorToString(0x20000000), "clDefault");
    // Any other value falls back to eight hex digits.
    EXPECT_EQ(ColorToString(0x123456), "$00123456");
    TColor c = 0;
    // Parsing accepts a lower-case name and a "$" hex value. An unknown name returns false.
    EXPECT_TRUE(StringToColor("clmoneygreen", c));
    EXPECT_EQ(c, 0xC0DCC0);
    EXPECT_TRUE(StringToColor("$80000005", c));
    EXPECT_EQ(c, static_cast<TColor>(0x80000005));
    EXPECT_FALSE(StringToColor("clPink", c));
}

TEST_F(IniFileTest, IntegersAndBooleansParseAsStoredOrGiveTheDefault)
{
    struct Case {
        const char* stored;
        int asInteger;  // default is -5
        bool asBool;    // default is false
    };
    const Case cases[] = {
        {"0x1F", 31, true},       {"0X1f", 31, true}, {"2", 2, true},       {"0", 0, false},
        {"yes", -5, false},       {"", -5, false},    {"12abc", -5, false}, {"-7", -7, true},
        {" 42 ", 42, true},       {"$10", 16, true},  {"0x", -5, false},    {"99999999999", -5, false},
        {"0xFFFFFFFF", -1, true},
    };
    // Integers accept decimal with blanks and a sign, "0x"/"0X"/"$" hex, and 32-bit hex that wraps
    // ("0xFFFFFFFF" gives -1). Trailing junk, a bare "0x", or decimal overflow gives the default.
    // Booleans are true for any nonzero integer.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteIniString("S", "K", c.stored);
        EXPECT_EQ(ReadIniInteger("S", "K", -5), c.asInteger);
        EXPECT_EQ(ReadIniBool("S", "K", false), c.asBool);
    }
    // Unparsable text yields the given default, not false: with a default of true, "yes" reads as
    // true.
    WriteIniString("S", "K", "yes");
    EXPECT_TRUE(ReadIniBool("S", "K", true));
}

TEST_F(IniFileTest, WritersStoreDecimalAndOneZero)
{
    WriteIniInteger("S", "I", -12);
    WriteIniBool("S", "T", true);
    WriteIniBool("S", "F", false);
    WriteIniColor("S", "C", static_cast<TColor>(0x80000008));
    // Integers are stored in decimal and booleans as "1" or "0". Colours and fonts round-trip
    // through their string forms.
    EXPECT_EQ(ReadIniString("S", "I", ""), "-12");
    EXPECT_EQ(ReadIniString("S", "T", ""), "1");
    EXPECT_EQ(ReadIniString("S", "F", ""), "0");
    EXPECT_EQ(ReadIniColor("S", "C", 0), static_cast<TColor>(0x80000008));
    WriteIniFont("S", "Font", navyBold());
    EXPECT_EQ(ReadIniString("S", "Font", ""), "宋体,9,1000,clNavy,134");
    FontDesc f;
    ReadIniFont("S", "Font", FontDesc(), f);
    EXPECT_EQ(f, navyBold());
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt)
{
    // Reads, and erasing a section, must not create the file.
    EXPECT_EQ(ReadIniString("System", "Name", "def"), "def");
    EXPECT_EQ(ReadIniInteger("System", "Port", 3825), 3825);
    FontDesc f;
    ReadIniFont("System", "Font", navyBold(), f);
    EXPECT_EQ(f, navyBold());
    EXPECT_FALSE(fs::exists(m_path));
    EraseIniSection("System");
    EXPECT_FALSE(fs::exists(m_path));
    WriteIniInteger("System", "Port", 4000);
    // The first write creates the file with LF line endings and no blank lines.
    EXPECT_EQ(readBytes(m_path), "[System]\nPort=4000\n");
}

TEST_F(IniFileTest, SectionsAndKeysMatchInAnyLetterCase)
{
    writeBytes(m_path, "[System]\nUseSocket=1\n");
    // Section and key match ignoring letter case.
    EXPECT_TRUE(ReadIniBool("SYSTEM", "usesocket", false));
    WriteIniString("system", "USESOCKET", "0");
    WriteIniString("sYsTeM", "Port", "1");
    // A write keeps the file's spelling of the section and key. A new key goes after the section's
    // last key.
    EXPECT_EQ(readBytes(m_path), "[System]\nUseSocket=0\nPort=1\n");
}

TEST_F(IniFileTest, ValueIsWhatFollowsTheFirstEqualsSignWithoutBlanksAndOnePairOfQuotes)
{
    writeBytes(m_path, "[S]\n"
                       "PortName = COM1\n"
                       "DatabaseName = Tele.db \t\n"
                       "Key = \"quoted value\"\n"
                       "Spaced = \" a b \"\n"
                       "Empty = \"\"\n"
                       "Inner = \"a\"b\"\n"
                       "Twice = \"\"x\"\"\n"
                       "Lone = \"\n"
                       "Open = \"x\n"
                       "  Conn = Provider=x;Data Source=a b \n"
                       "Port = 4000 \n"
                       "On = \"1\"\n");
    // Only the first "=" splits the line. Blanks around key and value are dropped, and one outer
    // pair of quotes is removed. So "Inner" keeps its middle quote, "Twice" loses one pair, and a
    // lone or unclosed quote stays as text.
    const std::pair<const char*, const char*> cases[] = {
        {"PortName", "COM1"},    {"DatabaseName", "Tele.db"},
        {"Key", "quoted value"}, {"Spaced", " a b "},
        {"Empty", ""},           {"Inner", "a\"b"},
        {"Twice", "\"x\""},      {"Lone", "\""},
        {"Open", "\"x"},         {"Conn", "Provider=x;Data Source=a b"},
    };
    for (const auto& [key, value] : cases)
        EXPECT_EQ(ReadIniString("S", key, "<default>"), value) << key;
    // Numbers and booleans are parsed from the same trimmed, unquoted value.
    EXPECT_EQ(ReadIniInteger("S", "Port", 0), 4000);
    EXPECT_TRUE(ReadIniBool("S", "On", false));
}

TEST_F(IniFileTest, AWrittenValueReadsBackAsWritten)
{
    // Values with edge blanks, quotes or nothing at all must read back exactly.
    for (const char* value : {"COM1", "  a = b  ", "\"quoted\"", "\"", "a \"b\"", "", " "}) {
        WriteIniString("S", "K", value);
        EXPECT_EQ(ReadIniString("S", "K", "<default>"), value) << value;
    }
    // Only values that need it are quoted in the file.
    WriteIniString("S", "K", "COM1");
    WriteIniString("S", "Blank", " x");
    // " x" is quoted because of its leading blank; "COM1" is not.
    EXPECT_EQ(readBytes(m_path), "[S]\nK=COM1\nBlank=\" x\"\n");
    // A line break would start a new key in the file; it is stored as a blank.
    WriteIniString("S", "Multi", "one\nInjected=1");
    // The newline became a blank, so no "Injected" key exists.
    EXPECT_EQ(ReadIniString("S", "Multi", ""), "one Injected=1");
    EXPECT_EQ(ReadIniString("S", "Injected", "none"), "none");
}

TEST_F(IniFileTest, ChineseSectionNames)
{
    WriteIniString("通讯端口", "端口", "COM1");
    WriteIniString("Comport", "Port", "COM2");
    EXPECT_EQ(ReadIniString("通讯端口", "端口", ""), "COM1");
    EXPECT_EQ(ReadIniString("comport", "port", ""), "COM2");
    // A section whose name is only a prefix of "通讯端口" does not match.
    EXPECT_EQ(ReadIniString("通讯", "端口", "none"), "none");
}

TEST_F(IniFileTest, HandWrittenFileKeepsEveryOtherLine)
{
    const std::string before = "; settings of the desk\r\n"
                               "[Main]\r\n"
                               "# layout below\r\n"
                               "Left=10\r\n"
                               "  Top = 20\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "Key=v\r\n";
    writeBytes(m_path, before);
    // Only this line changes. The key's own spacing before "=" is kept, but the value is written
    // right after "=", giving "  Top =30". Comments, blank lines and CRLF endings stay as they
    // were.
    WriteIniInteger("main", "top", 30);
    WriteIniString("Main", "Width", "640");
    // A new section is appended after a blank line, using the file's CRLF endings.
    WriteIniString("New", "A", "b");
    EXPECT_EQ(readBytes(m_path), "; settings of the desk\r\n"
                                 "[Main]\r\n"
                                 "# layout below\r\n"
                                 "Left=10\r\n"
                                 "  Top =30\r\n"
                                 "Width=640\r\n"
                                 "\r\n"
                                 "[Other]\r\n"
                                 "Key=v\r\n"
                                 "\r\n"
                                 "[New]\r\n"
                                 "A=b\r\n");
    // Erasing removes the header, all lines down to the next section (the comment and blank line
    // included), and nothing before the header.
    EraseIniSection("MAIN");
    EXPECT_EQ(readBytes(m_path), "; settings of the desk\r\n[Other]\r\nKey=v\r\n\r\n[New]\r\nA=b\r\n");
    EXPECT_EQ(ReadIniString("Main", "Left", "gone"), "gone");
}

TEST_F(IniFileTest, CommentLinesAreNotKeys)
{
    writeBytes(m_path, "[S]\n;Key=commented\nKey=real\n");
    EXPECT_EQ(ReadIniString("S", "Key", ""), "real");
    // A line starting with ";" is a comment, so ";Key" is never a key.
    EXPECT_EQ(ReadIniString("S", ";Key", "none"), "none");
}

TEST_F(IniFileTest, Gb18030FileIsReadAndWrittenBackAsUtf8)
{
    // "[通讯端口]\nPort=COM3\n" in GB18030
    writeBytes(m_path, "[\xCD\xA8\xD1\xB6\xB6\xCB\xBF\xDA]\nPort=COM3\n");
    // The file's encoding is detected on read. The rewrite below stores the whole text as UTF-8.
    EXPECT_EQ(ReadIniString("通讯端口", "Port", ""), "COM3");
    WriteIniString("通讯端口", "Baud", "9600");
    EXPECT_EQ(readBytes(m_path), "[通讯端口]\nPort=COM3\nBaud=9600\n");
}

TEST_F(IniFileTest, ReadOnlyFileRefusesTheWriteAndKeepsItsText)
{
    writeBytes(m_path, "[S]\nK=old\n");
    chmod(m_path.c_str(), 0444);
    try {
        WriteIniString("S", "K", "new");
        FAIL() << "write was accepted";
    } catch (const IniWriteError& e) {
        // The error names the full path, and the file's bytes stay untouched.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + m_path);
    }
    EXPECT_EQ(readBytes(m_path), "[S]\nK=old\n");
    // Erasing fails the same way and, like the write, leaves the value readable.
    EXPECT_THROW(EraseIniSection("S"), IniWriteError);
    EXPECT_EQ(ReadIniString("S", "K", ""), "old");
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(testenv::root()))
        files += e.path().string().rfind(m_path, 0) == 0;
    EXPECT_EQ(files, 1);
}

TEST_F(IniFileTest, FileInAFolderThatCannotExistIsRefused)
{
    // A path through a regular file refuses even root.
    const std::string blocker = testenv::root() + "/plainfile";
    writeBytes(blocker, "x");
    SetIniFileName(blocker + "/settings.ini");
    // Reading through the impossible path gives the default. Writing throws and leaves the
    // blocking file unchanged.
    EXPECT_EQ(ReadIniString("S", "K", "def"), "def");
    EXPECT_THROW(WriteIniString("S", "K", "v"), IniWriteError);
    EXPECT_EQ(readBytes(blocker), "x");
}

TEST_F(IniFileTest, WriteKeepsTheFilesMode)
{
    writeBytes(m_path, "[S]\n");
    chmod(m_path.c_str(), 0640);
    WriteIniString("S", "K", "v");
    struct stat st {};
    ASSERT_EQ(stat(m_path.c_str(), &st), 0);
    // The rewrite must keep mode 0640, not reset it.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, WriteThroughASymbolicLinkKeepsTheLink)
{
    const std::string target = m_path + ".target";
    writeBytes(target, "[S]\nK=1\n");
    fs::create_symlink(target, m_path);
    WriteIniString("S", "K", "2");
    // The write goes to the link's target and leaves m_path a symbolic link.
    EXPECT_TRUE(fs::is_symlink(m_path));
    EXPECT_EQ(readBytes(target), "[S]\nK=2\n");
}

TEST(IniFileName, BareNameResolvesInTheSystemFolderWhateverTheCurrentFolder)
{
    const fs::path old = fs::current_path();
    // The current folder is changed to the program's folder so that resolving against it would
    // show in the check below.
    fs::current_path(testenv::appDir());
    SetIniFileName("ZozoVovoro.ini");
    EXPECT_EQ(IniFileName(), testenv::sysDir() + "/ZozoVovoro.ini");
    WriteIniBool("System", "UseSocket", true);
    fs::current_path(old);
    EXPECT_EQ(readBytes(testenv::sysDir() + "/ZozoVovoro.ini"), "[System]\nUseSocket=1\n");
    EXPECT_FALSE(fs::exists(testenv::appDir() + "/ZozoVovoro.ini"));
}

TEST(IniFileName, DefaultIsTheProgramsBaseNameWithIniInItsFolder)
{
    // With no name set, the file is the program's base name with ".ini" in the program's folder.
    EXPECT_EQ(IniFileName(), testenv::appDir() + "/common_inifile_test.ini");
}
