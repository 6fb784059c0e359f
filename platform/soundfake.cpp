// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/soundfake.h"

namespace platform {

bool FakeSoundPlayer::playAsync(const std::string& path)
{
    played.push_back(path);
    return isPlayableWaveFile(path);
}

}  // namespace platform
