// SPDX-License-Identifier: GPL-3.0-or-later
#include "testing/testenvironment.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testenv {

namespace {
// g_root stays empty until setUp succeeds, and tearDown removes nothing while it is empty.
std::string g_root;
}

const std::string& root() { return g_root; }
std::string sysDir() { return g_root + "/sys"; }
std::string runDir() { return g_root + "/run"; }
std::string appDir() { return g_root + "/app"; }

void setUp()
{
    std::string tmpl = (fs::temp_directory_path() / "ringsuite-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place and creates the folder; on failure g_root
    // keeps its old value.
    if (!mkdtemp(tmpl.data()))
        throw std::runtime_error("cannot create a temporary folder for the tests");
    g_root = tmpl;
    for (const auto& d : {sysDir(), runDir(), appDir(), g_root + "/home", g_root + "/xdg-runtime"})
        fs::create_directories(d);
    // The run folders are limited to their owner, as the XDG base directory rules require for
    // XDG_RUNTIME_DIR.
    chmod(runDir().c_str(), 0700);
    chmod((g_root + "/xdg-runtime").c_str(), 0700);
    setenv("RINGSUITE_SYSDIR", sysDir().c_str(), 1);
    setenv("RINGSUITE_RUNDIR", runDir().c_str(), 1);
    setenv("RINGSUITE_APPDIR", appDir().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_root + "/home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_root + "/home/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_root + "/xdg-runtime").c_str(), 1);
    // A platform set by the caller is kept; otherwise offscreen lets windows open without a
    // display.
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void tearDown()
{
    // Setting RINGSUITE_KEEP_TEST_DIRS keeps the folder for inspection.
    if (g_root.empty() || getenv("RINGSUITE_KEEP_TEST_DIRS"))
        return;
    std::error_code ec;
    // The error_code overload makes a failed removal pass silently instead of throwing.
    fs::remove_all(g_root, ec);
}

}  // namespace testenv
