// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/sound.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool isPlayableWaveFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    char header[12];
    // A FIFO or device would make the read wait; only regular files are sounds.
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
                    ::read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
                    std::memcmp(header, "RIFF", 4) == 0 && std::memcmp(header + 8, "WAVE", 4) == 0;
    ::close(fd);
    return ok;
}

}  // namespace platform
