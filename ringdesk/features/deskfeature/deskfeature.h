// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/deskfeature/veskmainhooks.h"

#include <QHash>
#include <QString>

#include <functional>

class CallRecords;
class RecordSet;
class TdmTele;
struct CallQueryHooks;
struct ContactBookHooks;

// What a feature may ask of the main window, the `owner` its hooks are called with; the program
// fills these (features sit below the program and do not know its window class). Each may stay
// empty, or do nothing for an owner that is not the main window.
struct DeskWindowAccess {
    std::function<void(QWidget* owner, const QString& line)> addLogLine;  // the log memo
    std::function<void(QWidget* owner)> refreshCallList;
    std::function<RecordSet*(QWidget* owner)> shownContact;  // the caller's contact on display
    std::function<void(QWidget* owner, const QString& callId)> showCall;  // the window forward on it
    std::function<void(QWidget* owner)> showUnhandledToday;  // the window forward, those calls listed
    std::function<CallRecords*(QWidget* owner)> callRecords;  // the calls behind the window
    // Dials a number back as the window's own dial-back command does (the box's dial window, or
    // "dial" to the service).
    std::function<void(QWidget* owner, const QString& number)> dialBack;
    // Calls other desks work on, by call ID, with the text to show beside them (none: all free).
    std::function<void(QWidget* owner, const QHash<QString, QString>& workers)> showCallWorkers;
};

// Everything a feature installs itself into: the hooks of the main window, of the call-log query
// window and of the contact book, and the data module that outlives them all.
struct DeskFeatureContext {
    VeskMainHooks& main;
    CallQueryHooks& query;
    ContactBookHooks& book;
    TdmTele& dm;
    DeskWindowAccess window;
};

// One feature of the desk: it fills its hooks (and so its commands and menu places) in the context.
// Features are installed in the program's order: one that copies the query window's or contact
// book's hooks comes after those that fill them.
class DeskFeature {
public:
    virtual ~DeskFeature() = default;
    virtual QString name() const = 0;  // for logs and tests
    virtual void install(DeskFeatureContext& context) = 0;
};
