// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/sound.h"

#include <string>
#include <vector>

namespace platform {

// A player without sound: records what it was asked to play and answers as a real player would for
// the file (false for a missing or unreadable one).
class FakeSoundPlayer : public SoundPlayer {
public:
    bool playAsync(const std::string& path) override;

    std::vector<std::string> played;  // every call, started or not
};

}  // namespace platform
