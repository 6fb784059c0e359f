// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringshare/statedialog.h"

#include "testing/testenvironment.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// realpath with a null buffer returns memory from malloc, which is why it is released with free;
// the path returned is the running test program with its links resolved.
std::string executableFolder()
{
    char* path = realpath("/proc/self/exe", nullptr);
    std::string folder(path);
    free(path);
    return folder.substr(0, folder.rfind('/'));
}

TEST(RingwatchLookup, NamedProgramIsTheOnlyChoice)
{
    // The variable overrides every other place, and the program is returned even when no file
    // exists there.
    setenv("RINGSUITE_RINGWATCH", "/opt/x/ringwatch", 1);
    EXPECT_EQ(ringwatchCandidates(), std::vector<std::string>{"/opt/x/ringwatch"});
    EXPECT_EQ(findRingwatch(), "/opt/x/ringwatch") << "tried even when missing, so that the failure shows";
}

TEST(RingwatchLookup, BesideTheLibraryFirstThenThePath)
{
    unsetenv("RINGSUITE_RINGWATCH");
    // The empty PATH entry between the colons becomes "./ringwatch". The three places beside the
    // library come before the PATH entries, which follow in order.
    setenv("PATH", "/a/bin::/b", 1);
    const std::vector<std::string> c = ringwatchCandidates();
    const std::string lib = executableFolder();  // this program carries the lookup code
    const std::vector<std::string> expected = {lib + "/../bin/ringwatch",
                                               lib + "/../../bin/ringwatch",
                                               lib + "/ringwatch",
                                               "/a/bin/ringwatch",
                                               "./ringwatch",
                                               "/b/ringwatch"};
    EXPECT_EQ(c, expected);
}

TEST(RingwatchLookup, FirstExecutableFileWins)
{
    unsetenv("RINGSUITE_RINGWATCH");
    setenv("PATH", "", 1);
    // With PATH empty, any ringwatch found must lie beside this program and would beat the folders
    // set up below.
    if (!findRingwatch().empty())
        GTEST_SKIP() << "a ringwatch sits beside this program: " << findRingwatch();
    const std::string first = testenv::root() + "/first", second = testenv::root() + "/second";
    mkdir(first.c_str(), 0700);
    mkdir(second.c_str(), 0700);
    // The folder in the first entry is passed over, the link to /bin/true in the second is taken,
    // and with the first entry alone the result is empty.
    mkdir((first + "/ringwatch").c_str(), 0700);  // a folder of that name is no program
    const std::string program = second + "/ringwatch";
    ASSERT_EQ(symlink("/bin/true", program.c_str()), 0);
    setenv("PATH", (first + ":" + second).c_str(), 1);
    EXPECT_EQ(findRingwatch(), program);
    setenv("PATH", first.c_str(), 1);
    EXPECT_EQ(findRingwatch(), "");
}

}  // namespace
