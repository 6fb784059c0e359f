// SPDX-License-Identifier: GPL-3.0-or-later
// The sound backend over libcanberra, which plays on a thread of its own.
#include "platform/sound.h"

#include <canberra.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

// libcanberra loads its backend (ALSA, OSS, …) as a module and unloads it when the context is
// destroyed. Its playing thread is detached and still runs the module's last instructions after
// the destroy has stopped waiting for it, so an unload at that moment pulls the code from under
// the thread (a SIGSEGV soon after a sound, often at exit). Keeping every backend module loaded
// for the life of the process closes that window.
void keepCanberraBackendsLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libcanberra-0.")) {
                // NOLOAD: only takes a hold on a module already there; NODELETE: never unmapped.
                if (void* handle = dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                    dlclose(handle);  // NODELETE stays with the module after this reference goes
            }
            return 0;
        },
        nullptr);
}

class CanberraSoundPlayer : public SoundPlayer {
public:
    ~CanberraSoundPlayer() override
    {
        if (!m_context)
            return;
        // Stop the sound, then destroy: the destroy waits until every playing thread has left.
        if (m_id != 0)
            ca_context_cancel(m_context, m_id);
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
        const int result = ca_context_play(m_context, m_id, CA_PROP_MEDIA_FILENAME, path.c_str(),
                                           CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr);
        // The backend module is loaded by the first play (also one that failed on its device).
        keepCanberraBackendsLoaded();
        return result == CA_SUCCESS;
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
