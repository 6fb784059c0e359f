// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/boxdesklink.h"

#include "boxlink/clientsessionpolicy.h"
#include "boxlink/portsettings.h"
#include "boxlink/seriallink.h"
#include "boxlink/telecomport.h"
#include "boxlink/ui/dialupform.h"
#include "boxlink/ui/widgetboxsessionui.h"
#include "common/tranlang.h"
#include "platform/langid.h"
#include "platform/usbwatcher.h"
#include "ringdesk/app/deskkeysending.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/stateportsettingsstore.h"

// Only stores the data module and the phrase picker; no port, watcher or window part exists until
// start.
BoxDeskLink::BoxDeskLink(TdmTele& dm, PhrasePick pickPhrase) : m_dm(dm), m_pickPhrase(std::move(pickPhrase)) {}

BoxDeskLink::~BoxDeskLink()
{
    // Program end: the session lets go of the box, then its parts go. The window may be gone.
    m_listener = nullptr;
    // The line is closed before any part goes, and the resets run opposite to the order start
    // builds them: the session first, then the policy, key sending, UI, USB watcher and settings
    // store it points into. Clearing m_listener first keeps anything the closing session reports
    // from reaching the window.
    if (m_box)
        m_box->Close();
    m_box.reset();
    m_policy.reset();
    m_keySending.reset();
    m_sessionUi.reset();
    m_usbWatcher.reset();
    m_portStore.reset();
}

void BoxDeskLink::start(QWidget* owner, DeskLinkListener& listener, Translate translate)
{
    m_owner = owner;
    m_listener = &listener;
    // The parts are built in dependency order. The session made last gets raw pointers to each of
    // them, so all must be members that outlive it.
    m_portStore = std::make_unique<StatePortSettingsStore>(m_dm);
    m_usbWatcher = std::make_unique<TUSB>();
    auto ui = std::make_unique<boxlink::WidgetBoxSessionUi>(
        owner, [](QWidget* w) { TranslateComponent(w); },
        std::move(translate),
        [](const QString& key, const QString& text) { TranMsgBox(key, text, MB_OK | MB_ICONWARNING); });
    // Port reports go into the log memo instead of a window of their own.
    ui->setNoticeSink([this](const QString& line) { boxPortState(line); });
    m_sessionUi = std::move(ui);

    boxlink::ClientSessionOptions options;
    options.useComputerTime = m_dm.UseComputerTime;
    options.sendDtmfByKeyboard = m_dm.SendDTMFByKeyboard;
    m_keySending =
        std::make_unique<DeskKeySending>(m_dm, [this](const QString& line) { boxPortState(line); });
    // The policy comes from key sending and keeps a reference to it, so m_keySending is created
    // before m_policy and destroyed after it.
    m_policy = m_keySending->makePolicy(options);
    boxlink::TeleComportParts parts;
    parts.policy = m_policy.get();
    parts.settingsStore = m_portStore.get();
    parts.settingNames = boxlink::portSettingNames(platform::systemLanguageId());
    parts.usbWatcher = m_usbWatcher.get();
    parts.ui = m_sessionUi.get();
    parts.owner = this;
    m_box = std::make_unique<boxlink::TTeleComport>(std::move(parts));
    // The line is live as soon as start returns; calls the box stored earlier wait for
    // fetchStoredCalls.
    m_box->Open();
}

void BoxDeskLink::fetchStoredCalls()
{
    if (m_box)
        m_box->CheckStoredCalls();
}

DeskLink::Status BoxDeskLink::status() const
{
    Status s;
    s.usbDevices = m_box ? m_box->UsbCount() : 0;
    // Usable means the serial port is open or at least one USB device is present. With no session
    // the count is zero and the link is not usable.
    s.usable = m_box && (m_box->Port().isOpen() || s.usbDevices > 0);
    s.downKey = QStringLiteral("ComportClosed");
    s.downText = QStringLiteral("通讯端口已关闭");
    return s;
}

BoxDeskLink::Edition BoxDeskLink::edition() const
{
    return {QStringLiteral("EditionStandalone"), QStringLiteral("(单机版)")};
}

bool BoxDeskLink::hasSerialBox() const
{
    // A port named "COM0" does not count as a serial box.
    return m_box && m_box->Port().portName() != QLatin1String("COM0");
}

void BoxDeskLink::openLine()
{
    if (m_box)
        m_box->Open();
}

void BoxDeskLink::closeLine()
{
    if (m_box)
        m_box->Close();
}

// The settings dialogs get the line closed before them and reopened after them, so the port is not
// held while settings are edited.
void BoxDeskLink::releaseForSettings()
{
    closeLine();
}

void BoxDeskLink::retakeAfterSettings()
{
    openLine();
}

void BoxDeskLink::changePort(bool serialSetup)
{
    if (!m_box)
        return;
    if (serialSetup)
        m_box->SetupPort();
    else
        m_box->ChoosePort();
}

void BoxDeskLink::showVersion()
{
    if (m_box)
        m_box->ShowBoxVersion();
}

void BoxDeskLink::dial(const QString& number)
{
    if (!m_box)
        return;
    PhrasePicker picker;
    // Without a phrase picker the dial window gets an empty picker. Otherwise the wrapper passes
    // the owner window captured at this call along with the picked text.
    if (m_pickPhrase)
        picker = [owner = m_owner, pick = m_pickPhrase](QString& picked) { return pick(owner, picked); };
    ShowDialWindow(*m_box, number, m_owner, picker);
}

void BoxDeskLink::boxCall(const boxlink::BoxCall& call)
{
    // Box calls reach the listener with the second argument true. Nothing is sent once the
    // destructor has cleared the listener.
    if (m_listener)
        m_listener->linkCall(DeskCall{call.number, call.time, call.name, call.keyedDigits}, true);
}

void BoxDeskLink::boxPortState(const QString& line)
{
    if (m_listener)
        m_listener->linkLine(line);
}

void BoxDeskLink::boxUsbChanged()
{
    if (m_listener)
        m_listener->linkChanged();
}
