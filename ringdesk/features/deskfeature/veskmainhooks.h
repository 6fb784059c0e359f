// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/callquerycondition.h"

#include <QDateTime>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

// What the desk makes of a caller's number: a label to show, and how the call is treated.
struct CallTag {
    QString label;
    bool blocked = false;  // shown in red
    bool quiet = false;    // logged only: no pop, no sound
    bool vip = false;
};

// Where the features of the client attach to the main window. Each hook may stay empty: its command
// then does nothing. `owner` is the main window.
struct VeskMainHooks {
    // Manage
    std::function<void(QWidget* owner)> openContactBook;                                     // 通讯录
    std::function<void(QWidget* owner, const CallQueryCondition& condition)> openCallQuery;  // modal
    std::function<void(QWidget* owner)> deleteCallsByTime;
    std::function<void(QWidget* owner)> backupDatabase;
    std::function<void(QWidget* owner)> compressDatabase;
    std::function<void(QWidget* owner)> openStatistics;  // 来电统计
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

    // The window is built: features that follow other desks' writes start here.
    std::function<void(QWidget* owner)> windowOpened;
    // Work on a call began (its feedback is being typed, it is being called back: true) or ended
    // (saved, or another call shown: false).
    std::function<void(QWidget* owner, const QString& callId, bool working)> callWork;

    // Receipt tickets: the four ticket settings at the window's first show (print way 0).
    std::function<void(QWidget* owner)> loadTicketSettings;

    // Calls: one was stored, shown or not (stored: the call log's answer); the handled mark was set.
    std::function<void(QWidget* owner, const QString& number, const QDateTime& callTime, const QString& stored)>
        callLogged;
    std::function<void(QWidget* owner, const QString& callId, bool done)> callHandled;
    std::function<void(QWidget* owner)> firstShown;  // the window's first show, its settings read
    // Number tags: what a caller is tagged as; the tag commands (the tag list in Manage, "tag the
    // caller" on the caller's tool bar, which reads the number on display).
    std::function<CallTag(const QString& number)> classifyCall;
    std::function<void(QWidget* owner, QMenu* manage, QToolBar* callerBar, std::function<QString()> shownNumber)>
        addTagCommands;
};
