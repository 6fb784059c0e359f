// SPDX-License-Identifier: GPL-3.0-or-later
// The sound backend of builds without a sound library: nothing is heard.
#include "platform/soundfake.h"

namespace platform {

std::unique_ptr<SoundPlayer> createSoundPlayer()
{
    return std::make_unique<FakeSoundPlayer>();
}

}  // namespace platform
