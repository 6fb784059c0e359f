#pragma once

#include "ringdesk/core/callquerycondition.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Where the features of the client attach to the main window. Each hook may stay empty: its command
// then does nothing. `owner` is the main window.
struct VeskMainHooks {
    // Manage
    std::function<void(QWidget* owner)> openContactBook;                                     // 通讯录
    std::function<void(QWidget* owner, const CallQueryCondition& condition)> openCallQuery;  // modal
    std::function<void(QWidget* owner)> deleteCallsByTime;
    std::function<void(QWidget* owner)> backupDatabase;
    std::function<void(QWidget* owner)> compressDatabase;
    // Setup: the state-word window, modal.
    std::function<void(QWidget* owner)> setStateWords;
    // Setup menu: features add their commands before `before` (a feature chains the one it finds).
    std::function<void(QMenu* setup, QAction* before)> addSetupCommands;
    // Layout (save; restore: reset = the explicit command, which may ask to reset)
    std::function<void(QWidget* owner)> saveLayout;
    std::function<void(QWidget* owner, bool command)> restoreLayout;
    // Printing: the ticket of the call on display; the report with its two variables.
    std::function<void(QWidget* owner, const QString& number, const QString& timeText)> printTicket;
    std::function<void(QWidget* owner, const QString& teleNo, const QString& teleTime, bool design)>
        printReport;
    // Tools menu: fill the user's tools above the separator; the "增加工具" command.
    std::function<void(QMenu* tools, QAction* separator)> loadToolsMenu;
    std::function<void(QWidget* owner)> addTools;
    // The common-phrases picker of the dial window: true with the picked text.
    std::function<bool(QWidget* owner, QString& picked)> pickPhrase;

    // Receipt tickets: the four ticket settings at the window's first show (print way 0).
    std::function<void(QWidget* owner)> loadTicketSettings;
};
