// SPDX-License-Identifier: GPL-3.0-or-later
// The library as outside programs meet it: a C program, Python through ctypes, the dynamic
// symbol table and the pkg-config file.
#include "ringshare.h"
#include "childprocess.h"

#include "testing/testenvironment.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// A program built without AddressSanitizer (python3) cannot load the library of a sanitizer build.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedLibrary = true;
#else
// The python3 tests check this and skip only when the library is sanitized.
constexpr bool kSanitizedLibrary = false;
#endif

// Each test needs OpenMapFile to return -1 in this process and closes the area afterwards, so the
// child programs open an area this process still holds.
class External : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(OpenMapFile(), -1); }
    void TearDown() override { CloseMapFile(); }
};

TEST_F(External, CExampleSharesTheAreaWithThisProcess)
{
    SetComPort(3);
    SetComportState(-1);
    AddShareData("10010", 46000.5);  // 2025-12-09 12:00:00

    // The C example runs as its own process with one number; the checks show it saw this process's
    // entry at index 0 and port 3, and added its own at index 1.
    const ChildResult run = runChild({RINGSHARE_EXAMPLE, "13800138000"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("added, 2 queued\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("0 10010 2025-12-09 12:00:00\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("1 13800138000 "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("newest: 13800138000\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("box port COM3 is open\n"), std::string::npos) << run.output;

    // Back in this process the child's entry is visible, so both processes used the same area.
    EXPECT_EQ(CountShareData(), 2);
    EXPECT_STREQ(ReadLastNo(), "13800138000");
}

TEST_F(External, PythonLoadsTheLibraryThroughCtypes)
{
    if (kSanitizedLibrary)
        GTEST_SKIP() << "python3 cannot load a library built with AddressSanitizer";
    SetComPort(4);
    AddShareData("10010", 46000.0);
    const ChildResult run = runChild({RINGSHARE_PYTHON, RINGSHARE_CTYPES_SCRIPT, RINGSHARE_LIBRARY});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("ctypes OK"), std::string::npos) << run.output;
    // This process added only "10010" at index 0, so the number at index 1 was written by the
    // script.
    EXPECT_STREQ(ReadShareNo(1), "075512345678");
}

TEST(Loading, NamesTheSettingsFileInTheSystemFolderAndOpensNoArea)
{
    if (kSanitizedLibrary)
        GTEST_SKIP() << "python3 cannot load a library built with AddressSanitizer";
    const std::string sysDir = testenv::root() + "/load-sys";
    const std::string runDir = testenv::root() + "/load-run";
    ASSERT_EQ(mkdir(runDir.c_str(), 0700), 0);
    // python3 only loads the library, with the settings and run folders pointed into the test
    // root.
    const ChildResult run =
        runChild({RINGSHARE_PYTHON, "-c", "import ctypes, sys; ctypes.CDLL(sys.argv[1])", RINGSHARE_LIBRARY},
                 {"RINGSUITE_SYSDIR=" + sysDir, "RINGSUITE_RUNDIR=" + runDir});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    struct stat st {};
    // The test never creates sysDir, so its existence shows the library made it while loading.
    EXPECT_EQ(stat(sysDir.c_str(), &st), 0) << "the bare name was resolved in the settings folder";
    EXPECT_NE(stat((runDir + "/ShareVeskTeleNo").c_str(), &st), 0) << "loading opens no area";
}

std::set<std::string> headerFunctions()
{
    std::ifstream in(RINGSHARE_HEADER);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::set<std::string> names;
    // Matches lines that begin with RINGSHARE_API, an optional const, a one-word return type and
    // an optional star: "RINGSHARE_API const char* ReadLastNo(" yields ReadLastNo. The multiline
    // flag lets ^ match at every line start.
    const std::regex declaration(R"(^RINGSHARE_API\s+(?:const\s+)?\w+\s*\*?\s*(\w+)\s*\()",
                                 std::regex::ECMAScript | std::regex::multiline);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), declaration); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

TEST(Exports, DynamicSymbolsAreExactlyTheHeaderFunctions)
{
    const std::set<std::string> declared = headerFunctions();
    // Two known names must be found, so a header that fails to open or parse cannot pass by
    // matching an empty export list.
    ASSERT_EQ(declared.count("OpenMapFile"), 1u);
    ASSERT_EQ(declared.count("GetShareLastError"), 1u);

    const ChildResult nm = runChild({"nm", "-D", "--defined-only", RINGSHARE_LIBRARY});
    ASSERT_EQ(nm.exitCode, 0) << nm.output;
    std::set<std::string> exported;
    std::istringstream lines(nm.output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, type, name;
        // nm prints an address, a type letter and a name on each line.
        fields >> address >> type >> name;
        if (type == "A")
            continue;  // the version node itself
        // Version suffixes are cut, so "name@@NODE" counts as "name".
        exported.insert(name.substr(0, name.find('@')));
    }
    EXPECT_EQ(exported, declared);
}

TEST(Exports, PkgConfigFileNamesTheLibrary)
{
    const std::vector<std::string> env = {"PKG_CONFIG_PATH=" RINGSHARE_PC_DIR};
    const ChildResult version = runChild({"pkg-config", "--modversion", "ringshare"}, env);
    ASSERT_EQ(version.exitCode, 0) << version.output;
    // pkg-config ends its output with a newline.
    EXPECT_EQ(version.output, RINGSHARE_VERSION "\n");
    const ChildResult flags = runChild({"pkg-config", "--libs", "--cflags", "ringshare"}, env);
    ASSERT_EQ(flags.exitCode, 0) << flags.output;
    EXPECT_NE(flags.output.find("-lringshare"), std::string::npos) << flags.output;
}

}  // namespace
