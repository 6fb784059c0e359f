// SPDX-License-Identifier: GPL-3.0-or-later
// ShowZozoVovoroState runs the service's settings dialog program and passes on how it closed.
#include "ringshare.h"

#include "testing/testenvironment.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string recordedArguments()
{
    // Reads back the argument lines that the fake program wrote to fake-ringwatch.args in the run
    // folder.
    std::ifstream in(testenv::runDir() + "/fake-ringwatch.args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StateDialog, PassesOnSaveAndEveryOtherEnding)
{
    // RINGSUITE_RINGWATCH picks the program to run, and FAKE_RINGWATCH_END tells the fake how to
    // end. Only the ending "1" gives 1; "2", "0", "5" and a crash all give 2, and each run must be
    // given only --state-dialog.
    setenv("RINGSUITE_RINGWATCH", FAKE_RINGWATCH, 1);
    const struct {
        const char* end;
        int32_t result;
    } cases[] = {{"1", 1}, {"2", 2}, {"0", 2}, {"5", 2}, {"crash", 2}};
    for (const auto& c : cases) {
        setenv("FAKE_RINGWATCH_END", c.end, 1);
        EXPECT_EQ(ShowZozoVovoroState(), c.result) << c.end;
        EXPECT_EQ(recordedArguments(), "--state-dialog\n") << c.end;
    }
    // After a run that ends with 1, the last error text must be empty.
    setenv("FAKE_RINGWATCH_END", "1", 1);
    ShowZozoVovoroState();
    EXPECT_STREQ(GetShareLastError(), "");
}

TEST(StateDialog, ProgramThatCannotStartGivesCancelAndAReason)
{
    // Three programs that cannot start: a text file without execute permission, a folder, and a
    // path that does not exist. Each must give 2 and an error text that contains "cannot start".
    const std::string notExecutable = testenv::runDir() + "/ringwatch";
    std::ofstream(notExecutable) << "not a program\n";
    chmod(notExecutable.c_str(), 0600);
    for (const std::string& program : {notExecutable, testenv::runDir(), testenv::runDir() + "/missing"}) {
        setenv("RINGSUITE_RINGWATCH", program.c_str(), 1);
        EXPECT_EQ(ShowZozoVovoroState(), 2) << program;
        EXPECT_NE(std::string(GetShareLastError()).find("cannot start"), std::string::npos)
            << program << ": " << GetShareLastError();
    }
}

}  // namespace
