// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionhooks.h"
#include "ringdesk/core/desklink.h"

#include <functional>
#include <memory>

class DeskKeySending;
class QWidget;
class StatePortSettingsStore;
class TdmTele;
class TUSB;

namespace boxlink {
class ClientSessionPolicy;
class TTeleComport;
}  // namespace boxlink

// The box on this computer: the desk's own box session on a serial or USB line.
class BoxDeskLink : public DeskLink, public boxlink::BoxSessionOwner {
public:
    // The common-phrases picker of the dial window: true with the picked text.
    using PhrasePick = std::function<bool(QWidget* owner, QString& picked)>;

    BoxDeskLink(TdmTele& dm, PhrasePick pickPhrase);
    ~BoxDeskLink() override;

    using Translate = std::function<QString(const QString& key, const QString& def)>;

    // The session starts on the window's behalf: its dialogs belong to owner and speak its words,
    // its calls and lines go to listener. The port is opened.
    void start(QWidget* owner, DeskLinkListener& listener, Translate translate);
    // Fetches the calls the box stored while nobody listened. The box may take its time to answer
    // (or not answer at all), so the program asks once its window is on screen.
    void fetchStoredCalls();
    boxlink::TTeleComport* session() { return m_box.get(); }

    Status status() const override;
    Edition edition() const override;
    bool hasSerialBox() const override;
    void openLine() override;
    void closeLine() override;
    void releaseForSettings() override;
    void retakeAfterSettings() override;
    void changePort(bool serialSetup) override;
    void showVersion() override;
    void dial(const QString& number) override;

    void boxCall(const boxlink::BoxCall& call) override;
    void boxPortState(const QString& line) override;
    void boxUsbChanged() override;

private:
    TdmTele& m_dm;
    PhrasePick m_pickPhrase;
    QWidget* m_owner = nullptr;
    DeskLinkListener* m_listener = nullptr;
    std::unique_ptr<StatePortSettingsStore> m_portStore;
    std::unique_ptr<TUSB> m_usbWatcher;
    std::unique_ptr<boxlink::BoxSessionUi> m_sessionUi;
    std::unique_ptr<DeskKeySending> m_keySending;  // outlives the policy that types through it
    std::unique_ptr<boxlink::ClientSessionPolicy> m_policy;
    std::unique_ptr<boxlink::TTeleComport> m_box;
};
