// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/tools/toolentries.h"
#include "ringdesk/features/tools/toollaunch.h"

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// The user's tools in the main window's "工具 (&T)" menu: one item per stored tool above the
// separator, each starting its program without a shell. Failures are not shown (the menu is the
// user's own list) but go to the run log.
class ToolsMenu : public QObject {
    Q_OBJECT
public:
    ToolsMenu(QMenu* tools, QAction* separator);

    // Starts a planned tool: true when it started. The default starts programs detached and opens
    // the rest with the desktop's default application; tests replace it.
    std::function<bool(const tools::ToolLaunch& launch)> launch;
    // A line for the run log.
    std::function<void(const QString& line)> logError;

    void LoadToolsMenu();
    QAction* AddToolMenuItem(int n);
    QAction* AddToolMenuItem(const ToolEntry& entry);
    void ToolItemClick(QAction* item);
    // "增加工具": the dialog; a stored tool appears in the menu at once.
    void AddToolExecute(QWidget* owner);
    // The dialog as the command shows it (tests replace it): the stored n, or 0.
    std::function<int(QWidget* owner)> showAddDialog;

    QMenu* menu() const { return m_menu; }

private:
    void fail(const QString& why) const;

    QPointer<QMenu> m_menu;
    QPointer<QAction> m_separator;
};
