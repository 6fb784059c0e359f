// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tools/ui/toolsmenu.h"

#include "ringdesk/features/tools/toolentries.h"
#include "ringdesk/features/tools/ui/frmaddtools.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QProcess>
#include <QUrl>

namespace {

// Turns a plan into a start. A program is started detached with its arguments and working folder,
// anything else is opened through the desktop, and an Invalid plan gives false so the caller logs
// it.
bool startTool(const tools::ToolLaunch& l)
{
    switch (l.kind) {
    case tools::ToolLaunch::Kind::Program:
        return QProcess::startDetached(l.program, l.arguments, l.workingDir);
    case tools::ToolLaunch::Kind::Open: {
        // A target beginning with '/' is taken as a local path and becomes a file URL; any other
        // text is parsed as a URL as it stands.
        const QUrl url = l.target.startsWith(u'/') ? QUrl::fromLocalFile(l.target) : QUrl(l.target);
        return QDesktopServices::openUrl(url);
    }
    case tools::ToolLaunch::Kind::Invalid:
        break;
    }
    return false;
}

}  // namespace

// The menu is the QObject parent, so this object is deleted with the menu, and the menu and
// separator pointers become null if those go first.
ToolsMenu::ToolsMenu(QMenu* tools, QAction* separator) : QObject(tools), m_menu(tools), m_separator(separator)
{
    launch = startTool;
    // The default dialog returns the number OK stored, or 0 when the dialog is closed without
    // storing.
    showAddDialog = [](QWidget* owner) {
        TfrmAddTools dialog(owner);
        return dialog.exec() == QDialog::Accepted ? dialog.addedTool() : 0;
    };
}

void ToolsMenu::fail(const QString& why) const
{
    if (logError)
        logError(QStringLiteral("Tool: ") + why);
}

void ToolsMenu::LoadToolsMenu()
{
    // One read of the settings file for the whole menu.
    for (const ToolEntry& entry : tools::readTools())
        AddToolMenuItem(entry);
}

QAction* ToolsMenu::AddToolMenuItem(int n)
{
    return AddToolMenuItem(tools::readTool(n));
}

QAction* ToolsMenu::AddToolMenuItem(const ToolEntry& entry)
{
    if (!m_menu)
        return nullptr;
    const int n = entry.n;
    auto* item = new QAction(entry.title, m_menu);
    item->setObjectName(QStringLiteral("_Tool") + QString::number(n));
    item->setStatusTip(entry.hint());
    connect(item, &QAction::triggered, this, [this, item] { ToolItemClick(item); });
    // At position n - 1, but never below the separator and the fixed entry.
    const QList<QAction*> actions = m_menu->actions();
    // Example: n = 5 with actions [t1, separator, fixed]. 4 < 3 is false, so the item goes before
    // the separator. With n = 1 and the same menu, index 0 < 1 and t1 is before it, so the new
    // item lands first.
    QAction* before = m_separator;
    if (n - 1 < actions.size() && (!m_separator || n - 1 < actions.indexOf(m_separator)))
        before = actions[n - 1];
    m_menu->insertAction(before, item);
    return item;
}

void ToolsMenu::ToolItemClick(QAction* item)
{
    QString file;
    QString param;
    // The status tip carries file and parameters as entry.hint() wrote them; a tip that does not
    // parse ends the click without a log line.
    if (!item || !tools::parseHint(item->statusTip(), &file, &param))
        return;
    const tools::ToolLaunch plan = tools::planToolLaunch(file, param);
    if (plan.kind == tools::ToolLaunch::Kind::Invalid) {
        fail(plan.error);
        return;
    }
    if (!launch(plan))
        fail(QStringLiteral("cannot start ") + file);
}

void ToolsMenu::AddToolExecute(QWidget* owner)
{
    // The newest tool is taken to be the last stored one, so its number is the current count; a
    // count of 0 adds nothing.
    if (showAddDialog(owner) > 0) {
        const int count = tools::toolCount();
        if (count > 0)
            AddToolMenuItem(count);
    }
}
