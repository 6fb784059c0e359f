// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <string>

namespace platform {

// Event sounds (the call sound): a wave file played in the background.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;

    // Starts playing the wave file and returns at once, never waiting for the sound; true when
    // playback started. A missing or unreadable file, or one that is not a RIFF/WAVE file, answers
    // false at once and says nothing. A new sound replaces one still playing.
    virtual bool playAsync(const std::string& path) = 0;
};

// The player of the backend chosen at build time (RINGSUITE_SOUND_BACKEND: libcanberra, or the fake).
std::unique_ptr<SoundPlayer> createSoundPlayer();

// Whether path is a regular file that can be read and begins as a RIFF/WAVE file does.
bool isPlayableWaveFile(const std::string& path);

}  // namespace platform
