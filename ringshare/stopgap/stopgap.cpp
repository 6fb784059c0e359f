// FIXME: temporary stand-ins until the platform and common libraries are merged; removed then.
#include "common/inifile.h"
#include "platform/paths.h"
#include "platform/windowmessage.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string runtimeDir()
{
    std::string dir;
    if (const char* env = std::getenv("RINGSUITE_RUNDIR"); env && *env)
        dir = env;
    else if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        dir = std::string(xdg) + "/ringsuite";
    else
        dir = "/tmp/ringsuite-" + std::to_string(getuid());
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

SendResult sendMessage(WindowHandle, uint32_t, intptr_t, intptr_t, int)
{
    return {};
}

}  // namespace platform

void SetIniFileName(const std::string&) {}
