#pragma once

#include "ringdesk/features/deskfeature/veskmainhooks.h"

#include <memory>

class DeskKeySending;
class NetworkClient;
class QWidget;
class StatePortSettingsStore;
class TdmTele;
class TfrmVeskMain;
class TUSB;

namespace boxlink {
class BoxSessionUi;
class ClientSessionPolicy;
class TTeleComport;
}  // namespace boxlink
namespace platform {
class InstanceLock;
class SoundPlayer;
class WindowEndpoint;
}  // namespace platform

// ringdesk from start to end: one instance per user, the data module, the main window, then the box
// session (box mode) or the place of the network link (network mode).
class DeskProgram {
public:
    // The message a second start sends to the first instance's window endpoint.
    static constexpr uint32_t kShowWindowMessage = 0x0401;

    DeskProgram();
    ~DeskProgram();

    // False when another instance runs; that instance was asked to show its window.
    bool claimInstance();
    // Everything after the instance check; the window is shown when the event loop starts.
    void start(VeskMainHooks hooks = {});
    // The closing steps: the window, the link or the box session, then the database (its run-log
    // line, compaction). While the application object still exists: the window needs it.
    void stop();

    TfrmVeskMain& window() { return *m_window; }
    TdmTele& dataModule() { return *m_dm; }
    boxlink::TTeleComport* boxSession() { return m_box.get(); }

private:
    void startBoxSession();

    std::unique_ptr<platform::InstanceLock> m_lock;
    std::unique_ptr<TdmTele> m_dm;
    std::unique_ptr<TfrmVeskMain> m_window;
    std::unique_ptr<platform::WindowEndpoint> m_endpoint;
    std::unique_ptr<StatePortSettingsStore> m_portStore;
    std::unique_ptr<TUSB> m_usbWatcher;
    std::unique_ptr<boxlink::BoxSessionUi> m_sessionUi;
    std::unique_ptr<DeskKeySending> m_keySending;  // outlives the policy that types through it
    std::unique_ptr<boxlink::ClientSessionPolicy> m_policy;
    std::unique_ptr<boxlink::TTeleComport> m_box;
    std::unique_ptr<platform::SoundPlayer> m_sound;  // kept: ending it stops the sound
    std::unique_ptr<NetworkClient> m_network;        // network mode
};
