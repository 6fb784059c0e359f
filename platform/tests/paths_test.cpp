// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/paths.h"
#include "testing/testenvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Masks with 07777 so that setuid, setgid and sticky bits count too, which makes a check against
// 0700 strict. A failed stat is recorded as a test failure and yields 0.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(Paths, RuntimeDirComesFromEnvironmentAndIsPrivate)
{
    std::string mine = testenv::root() + "/rt/a/b";
    // The trailing slash is given on purpose: the returned path must not end in one. The nested
    // rt/a/b folders do not exist yet and must be created.
    setenv("RINGSUITE_RUNDIR", (mine + "/").c_str(), 1);
    EXPECT_EQ(runtimeDir(), mine);
    EXPECT_EQ(modeOf(mine), 0700u);

    // A folder that exists with looser rights is tightened.
    ::chmod(mine.c_str(), 0755);
    EXPECT_EQ(runtimeDir(), mine);
    EXPECT_EQ(modeOf(mine), 0700u);

    unsetenv("RINGSUITE_RUNDIR");
    std::string xdg = testenv::root() + "/xdg-runtime";
    setenv("XDG_RUNTIME_DIR", xdg.c_str(), 1);
    // Under XDG_RUNTIME_DIR the folder is a ringsuite subfolder, and it is created private as
    // well.
    EXPECT_EQ(runtimeDir(), xdg + "/ringsuite");
    EXPECT_EQ(modeOf(xdg + "/ringsuite"), 0700u);

    unsetenv("XDG_RUNTIME_DIR");
    // With neither variable set, the fallback is a per-user folder under /tmp, named after the
    // numeric uid.
    EXPECT_EQ(runtimeDir(), "/tmp/ringsuite-" + std::to_string(getuid()));
}

TEST(Paths, RuntimeDirThatIsAFileIsRefused)
{
    std::string file = testenv::root() + "/not-a-folder";
    FILE* f = fopen(file.c_str(), "w");
    ASSERT_TRUE(f);
    fclose(f);
    setenv("RINGSUITE_RUNDIR", file.c_str(), 1);
    // A path that exists but is no folder raises runtime_error instead of being used.
    EXPECT_THROW(runtimeDir(), std::runtime_error);
}

TEST(Paths, SystemDirComesFromEnvironment)
{
    // The test environment sets RINGSUITE_SYSDIR, and that variable takes precedence.
    EXPECT_EQ(systemDir(), testenv::sysDir());
    unsetenv("RINGSUITE_SYSDIR");
    std::string cfg = testenv::root() + "/cfg";
    setenv("XDG_CONFIG_HOME", cfg.c_str(), 1);
    EXPECT_EQ(systemDir(), cfg + "/ringsuite");
    EXPECT_TRUE(fs::is_directory(cfg + "/ringsuite"));

    unsetenv("XDG_CONFIG_HOME");
    setenv("HOME", (testenv::root() + "/home").c_str(), 1);
    EXPECT_EQ(systemDir(), testenv::root() + "/home/.config/ringsuite");
    // A relative XDG_CONFIG_HOME is ignored and HOME/.config is used instead.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(systemDir(), testenv::root() + "/home/.config/ringsuite");
}

TEST(Paths, ExecutableAndProgramName)
{
    EXPECT_EQ(programBaseName(), "platform_paths_test");
    EXPECT_EQ(fs::path(executablePath()).filename(), "platform_paths_test");
    EXPECT_TRUE(fs::path(executablePath()).is_absolute());
}

TEST(Paths, AppDirOverrideThenEnvironmentThenExecutableFolder)
{
    // The test environment sets RINGSUITE_APPDIR; the folder comes back with a trailing slash.
    EXPECT_EQ(appDir(), testenv::appDir() + "/");

    std::string over = testenv::root() + "/override";
    // An override wins over the environment, and its folder is created if missing. An empty
    // override turns the override off again.
    setAppDirOverride(over);
    EXPECT_EQ(appDir(), over + "/");
    EXPECT_TRUE(fs::is_directory(over));
    setAppDirOverride("");
    EXPECT_EQ(appDir(), testenv::appDir() + "/");

    unsetenv("RINGSUITE_APPDIR");
    std::string exeDir = fs::path(executablePath()).parent_path().string();
    // Without the variable, the executable's folder is used only if it is writable. Otherwise the
    // program's folder under HOME/.local/share is used.
    if (::access(exeDir.c_str(), W_OK) == 0)
        EXPECT_EQ(appDir(), exeDir + "/");
    else
        EXPECT_EQ(appDir(), testenv::root() + "/home/.local/share/platform_paths_test/");
}
