#include "ringdesk/app/deskprogram.h"

#include "boxlink/clientsessionpolicy.h"
#include "boxlink/portsettings.h"
#include "boxlink/telecomport.h"
#include "boxlink/ui/dialupform.h"
#include "boxlink/ui/widgetboxsessionui.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "platform/instancelock.h"
#include "platform/langid.h"
#include "platform/sound.h"
#include "platform/usbwatcher.h"
#include "platform/windowendpoint.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/networkhooks.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/app/layouthooks.h"
#include "ringdesk/app/deskkeysending.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/stateportsettingsstore.h"

#include <QFileDialog>

namespace {

const char* const kInstanceName = "ringdesk";

}  // namespace

DeskProgram::DeskProgram() = default;

DeskProgram::~DeskProgram()
{
    stop();
}

void DeskProgram::stop()
{
    // The window lets go of the box first; the session, then the database go last.
    m_network.reset();
    m_endpoint.reset();
    m_window.reset();
    m_box.reset();
    m_policy.reset();
    m_keySending.reset();
    m_sessionUi.reset();
    m_usbWatcher.reset();
    m_portStore.reset();
    m_sound.reset();
    m_dm.reset();
}

bool DeskProgram::claimInstance()
{
    if (!m_lock)
        m_lock = std::make_unique<platform::InstanceLock>(kInstanceName);
    if (m_lock->tryAcquire())
        return true;
    // Another desk runs for this user: bring its window forward, without touching the database.
    if (const uint32_t handle = m_lock->publishedHandle())
        platform::sendMessage(handle, kShowWindowMessage, 0, 0, 5000);
    return false;
}

void DeskProgram::start(VeskMainHooks hooks)
{
    m_dm = std::make_unique<TdmTele>([](const QString& startFile, const QString& filter) {
        // "Name|*.x|Other|*.*" as the file dialog wants it.
        const QStringList parts = filter.split(u'|');
        QStringList filters;
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i] + QStringLiteral(" (") + parts[i + 1].split(u';').join(u' ') + u')';
        return QFileDialog::getOpenFileName(nullptr, QString(), startFile,
                                            filters.join(QStringLiteral(";;")));
    });
    const bool useSocket = ReadIniBool("System", "UseSocket", false);
    // The printing, export and import commands of the query window and the contact book.
    CallQueryHooks queryHooks;
    ContactBookHooks bookHooks;
    if (useSocket)
        m_network = installNetworkHooks(hooks, *m_dm);
    DeskFeatureContext context{hooks, queryHooks, bookHooks, *m_dm, mainWindowAccess()};
    for (const auto& feature : deskFeatures())
        feature->install(context);
    installLayoutHooks(hooks);
    auto pickPhrase = hooks.pickPhrase;
    m_window = std::make_unique<TfrmVeskMain>(*m_dm, useSocket, std::move(hooks));
    m_sound = platform::createSoundPlayer();
    m_window->playSound = [this](const QString& path) { m_sound->playAsync(path.toStdString()); };
    m_window->showDialWindow = [this, pickPhrase](const QString& number) {
        if (!m_box)
            return;
        TfrmVeskMain* owner = m_window.get();
        PhrasePicker picker;
        if (pickPhrase)
            picker = [owner, pickPhrase](QString& picked) { return pickPhrase(owner, picked); };
        ShowDialWindow(*m_box, number, owner, picker);
    };
    m_endpoint =
        std::make_unique<platform::WindowEndpoint>([this](uint32_t message, intptr_t, intptr_t lParam) {
            if (message == kShowWindowMessage)
                m_window->ShowMainWindow();
            else if (message == platform::WM_USER)
                m_window->WindowMessage(int(lParam));
            return intptr_t(0);
        });
    if (m_lock)
        m_lock->publishHandle(m_endpoint->handle());
    if (m_network)
        m_network->attach(*m_window);
    else
        startBoxSession();
}

void DeskProgram::startBoxSession()
{
    m_portStore = std::make_unique<StatePortSettingsStore>(*m_dm);
    m_usbWatcher = std::make_unique<TUSB>();
    TfrmVeskMain* window = m_window.get();
    auto ui = std::make_unique<boxlink::WidgetBoxSessionUi>(
        window, [](QWidget* w) { TranslateComponent(w); },
        [window](const QString& key, const QString& def) { return window->TL->GetText(key, def); },
        [](const QString& key, const QString& text) { TranMsgBox(key, text, MB_OK | MB_ICONWARNING); });
    // Port reports go into the log memo instead of a window of their own.
    ui->setNoticeSink([window](const QString& line) { window->addLogLine(line); });
    m_sessionUi = std::move(ui);

    boxlink::ClientSessionOptions options;
    options.useComputerTime = m_dm->UseComputerTime;
    options.sendDtmfByKeyboard = m_dm->SendDTMFByKeyboard;
    m_keySending = std::make_unique<DeskKeySending>(*m_dm, [window](const QString& line) { window->addLogLine(line); });
    m_policy = m_keySending->makePolicy(options);
    boxlink::TeleComportParts parts;
    parts.policy = m_policy.get();
    parts.settingsStore = m_portStore.get();
    parts.settingNames = boxlink::portSettingNames(platform::systemLanguageId());
    parts.usbWatcher = m_usbWatcher.get();
    parts.ui = m_sessionUi.get();
    parts.owner = window;
    m_box = std::make_unique<boxlink::TTeleComport>(std::move(parts));
    m_window->setBoxSession(m_box.get());
    m_box->Open();
    m_box->CheckStoredCalls();
}
