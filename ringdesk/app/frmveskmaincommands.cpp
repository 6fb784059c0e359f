// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's commands (menus, toolbar, tray) and what its link and other programs tell it.
#include "ringdesk/app/frmveskmain.h"

#include "boxlink/boxsessionhooks.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/app/statuspanels.h"
#include "ringdesk/core/datamodule.h"
#include "ui_frmveskmain.h"

#include <QAction>
#include <QUrl>

namespace {

// Reads the action's dynamic "tag" property; a null action or an action without the property gives
// 0, which no switch below handles, so the command does nothing.
int tagOf(const QAction* action)
{
    return action ? action->property("tag").toInt() : 0;
}

}  // namespace

// Commands -------------------------------------------------------------------------------------

void TfrmVeskMain::AAboutExecute(QAction* action)
{
    // Tags 901 to 907 (no 904 or 905) are handled; 906 asks the link to show its version only when
    // a link exists.
    switch (tagOf(action)) {
    case 901:
        aboutBox();
        break;
    case 902:
        openUrl(QUrl(QString::fromLatin1(kMakerUrl)));
        break;
    case 903:
        openUrl(QUrl(QString::fromLatin1(kMakerMail)));
        break;
    case 906:
        if (m_link)
            m_link->showVersion();
        break;
    case 907:
        ExitProgram();
        break;
    default:
        break;
    }
}

void TfrmVeskMain::AManUserExecute(QAction* action)
{
    // Every command here goes through an optional hook; when the hook is unset, the menu item does
    // nothing.
    switch (tagOf(action)) {
    case 101:
        if (m_hooks.openContactBook)
            m_hooks.openContactBook(this);
        break;
    case 102:
    // Tags 102 and 103 share the query hook: 102 passes today's condition, 103 an empty condition.
    case 103:
        if (m_hooks.openCallQuery)
            m_hooks.openCallQuery(this,
                                  tagOf(action) == 102 ? CallQueryCondition::today() : CallQueryCondition{});
        break;
    case 104:
        if (m_hooks.deleteCallsByTime)
            m_hooks.deleteCallsByTime(this);
        break;
    case 106:
        if (m_hooks.backupDatabase)
            m_hooks.backupDatabase(this);
        break;
    case 107:
        if (m_hooks.compressDatabase)
            m_hooks.compressDatabase(this);
        break;
    case 108:
        if (m_hooks.openStatistics)
            m_hooks.openStatistics(this);
        break;
    default:
        break;
    }
}

void TfrmVeskMain::ASetStateExecute(QAction* action)
{
    // The tag is read once, because it is needed both inside the switch and in the status refresh
    // after it.
    const int tag = tagOf(action);
    switch (tag) {
    case 301:
        // The state words may change the port: the box is let go while the window is open.
        if (m_link)
            m_link->releaseForSettings();
        if (m_hooks.setStateWords)
            m_hooks.setStateWords(this);
        if (m_link)
            m_link->retakeAfterSettings();
        break;
    case 302:
    // Both tags change the port; the argument is true only for 302.
    case 305:
        if (m_link)
            m_link->changePort(tag == 302);
        break;
    case 303:
        if (m_link)
            m_link->openLine();
        // The two port actions are toggled even without a link, so their enabled state always
        // follows the last command.
        ui->AOpenPort->setEnabled(false);
        ui->AClosePort->setEnabled(true);
        break;
    case 304:
        if (m_link)
            m_link->closeLine();
        ui->AOpenPort->setEnabled(true);
        ui->AClosePort->setEnabled(false);
        break;
    default:
        break;
    }
    // The link status is refreshed after the switch, so it shows the line as left by commands 301
    // to 305; other tags skip it.
    if (tag >= 301 && tag <= 305)
        UpdateLinkStatus();
}

void TfrmVeskMain::ASocketConnExecute(QAction* action)
{
    // The action's tag is passed to the link unchanged; without a link the command is ignored.
    if (m_link)
        m_link->serviceCommand(tagOf(action));
}

void TfrmVeskMain::ATestTeleExecute()
{
    QString number;
    // A cancelled prompt ends the test; otherwise the typed number goes through the same path as a
    // real incoming call, stamped with the current time.
    if (!inputText(number, tr2(QStringLiteral("TeleNo"), QStringLiteral("电话号码:")),
                   tr2(QStringLiteral("Test"), QStringLiteral("测试"))))
        return;
    HandleIncomingCall(number, now());
}

void TfrmVeskMain::APrintExecute(QAction* action)
{
    // Number and time are taken from what the window shows, not from a stored record.
    const QString number = ui->Panel1->text();
    const QString timeText = ui->LabelCTime->text();
    // Way 0 prints a ticket and way 1 a report; any other value prints nothing.
    if (m_printWay == 0) {
        if (m_hooks.printTicket)
            m_hooks.printTicket(this, number, timeText);
    } else if (m_printWay == 1) {
        if (m_hooks.printReport)
            m_hooks.printReport(this, u'\'' + number + u'\'', u'\'' + timeText + u'\'',
                                action == ui->APrintDesign);
    }
}

void TfrmVeskMain::APrintingExecute()
{
    const bool checked = ui->APrinting->isChecked();
    // Icon 8 marks auto-printing on and icon 9 off; the choice is also written to the settings.
    ui->APrinting->setProperty("imageIndex", checked ? 8 : 9);
    m_dm.WriteSettingBool(QStringLiteral("AutoPrintTele"), checked);
}

// Window messages ------------------------------------------------------------------------------

void TfrmVeskMain::WindowMessage(int code)
{
    // Only the USB change notice is acted on; every other code is ignored.
    if (code == boxlink::kNoticeUsbChange)
        UpdateLinkStatus();
}

void TfrmVeskMain::linkCall(const DeskCall& call, bool show)
{
    // No call: a stored row without number or time would also spoil the next fetch.
    if (call.number.isEmpty() || !call.time.isValid())
        return;
    // A shown call gets full handling; otherwise it is only logged.
    if (show)
        HandleIncomingCall(call.number, call.time);
    else
        LogCallOnly(call.number, call.time);
}
