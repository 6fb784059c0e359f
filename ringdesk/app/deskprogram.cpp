// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/deskprogram.h"

#include "ringdesk/core/deskinisettings.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "platform/instancelock.h"
#include "platform/sound.h"
#include "platform/windowendpoint.h"
#include "ringdesk/app/boxdesklink.h"
#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/app/networkdesklink.h"
#include "ringdesk/app/deskfeatures.h"
#include "ringdesk/app/firstframe.h"
#include "ringdesk/features/calllog/ui/frmquerytele.h"
#include "ringdesk/features/contacts/ui/frmusersetup.h"
#include "ringdesk/app/layouthooks.h"
#include "ringdesk/core/datamodule.h"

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
    // A network link goes first and tells nobody; a box is let go while the window still logs it.
    // The session, then the database go last.
    if (m_box)
        m_box->closeLine();
    else
        m_link.reset();
    m_endpoint.reset();
    m_window.reset();
    m_link.reset();
    m_box = nullptr;
    m_sound.reset();
    m_dm.reset();
}

boxlink::TTeleComport* DeskProgram::boxSession()
{
    return m_box ? m_box->session() : nullptr;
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
    // The printing, export and import commands of the query window and the contact book.
    CallQueryHooks queryHooks;
    ContactBookHooks bookHooks;
    DeskFeatureContext context{hooks, queryHooks, bookHooks, *m_dm, mainWindowAccess()};
    for (const auto& feature : deskFeatures())
        feature->install(context);
    installLayoutHooks(hooks);
    // The one place that knows where calls come from: the service over the network, or the box.
    std::unique_ptr<NetworkDeskLink> network;
    std::unique_ptr<BoxDeskLink> box;
    if (deskini::useSocket())
        network = std::make_unique<NetworkDeskLink>(*m_dm);
    else
        box = std::make_unique<BoxDeskLink>(*m_dm, hooks.pickPhrase);
    m_window = std::make_unique<TfrmVeskMain>(*m_dm, std::move(hooks));
    m_sound = platform::createSoundPlayer();
    m_window->playSound = [this](const QString& path) { m_sound->playAsync(path.toStdString()); };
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
    TfrmVeskMain* window = m_window.get();
    window->setLink(network ? static_cast<DeskLink*>(network.get()) : box.get());
    m_box = box.get();
    if (network) {
        network->attach(*window);
        m_link = std::move(network);
    } else {
        m_link = std::move(box);
        m_box->start(window, *window,
                     [window](const QString& key, const QString& def) { return window->TL->GetText(key, def); });
        // A call the box kept arrives as any call does, once the window is there to show it.
        runAfterFirstFrame(*window, [box = m_box] { box->fetchStoredCalls(); });
    }
}
