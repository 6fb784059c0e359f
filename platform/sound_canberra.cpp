// The sound backend over libcanberra, which plays on a thread of its own.
#include "platform/sound.h"

#include <canberra.h>

#include <cstdint>

namespace platform {
namespace {

class CanberraSoundPlayer : public SoundPlayer {
public:
    ~CanberraSoundPlayer() override
    {
        if (m_context)
            ca_context_destroy(m_context);
    }

    bool playAsync(const std::string& path) override
    {
        // libcanberra answers a missing file with the same code as a missing sound device, and only
        // after trying the device: check the file first.
        if (!isPlayableWaveFile(path))
            return false;
        if (!m_context && ca_context_create(&m_context) != CA_SUCCESS) {
            m_context = nullptr;
            return false;
        }
        if (m_id != 0)
            ca_context_cancel(m_context, m_id);  // fails harmlessly when that sound has ended
        m_id = m_id == UINT32_MAX ? 1 : m_id + 1;
        return ca_context_play(m_context, m_id, CA_PROP_MEDIA_FILENAME, path.c_str(),
                               CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr) == CA_SUCCESS;
    }

private:
    ca_context* m_context = nullptr;
    std::uint32_t m_id = 0;
};

}  // namespace

std::unique_ptr<SoundPlayer> createSoundPlayer()
{
    return std::make_unique<CanberraSoundPlayer>();
}

}  // namespace platform
