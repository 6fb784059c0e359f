// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/veskmainhooks.h"

#include <memory>

class BoxDeskLink;
class DeskLink;
class QWidget;
class TdmTele;
class TfrmVeskMain;

namespace boxlink {
class TTeleComport;
}  // namespace boxlink
namespace platform {
class InstanceLock;
class SoundPlayer;
class WindowEndpoint;
}  // namespace platform

// ringdesk from start to end: one instance per user, the data module, the main window, then its link:
// the box session on this computer or the listening service over the network.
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
    // The box session of a desk with its own box; null for a network desk.
    boxlink::TTeleComport* boxSession();

private:

    std::unique_ptr<platform::InstanceLock> m_lock;
    std::unique_ptr<TdmTele> m_dm;
    std::unique_ptr<TfrmVeskMain> m_window;
    std::unique_ptr<platform::WindowEndpoint> m_endpoint;
    std::unique_ptr<DeskLink> m_link;
    BoxDeskLink* m_box = nullptr;  // m_link when it is the box
    std::unique_ptr<platform::SoundPlayer> m_sound;  // kept: ending it stops the sound
};
