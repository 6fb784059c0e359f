// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/app/deskfeatures.h"

#include "ringdesk/app/frmveskmain.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/features/calllog/ui/calllogfeature.h"
#include "ringdesk/features/contacts/ui/contactsfeature.h"
#include "ringdesk/features/livedesks/ui/livedesksfeature.h"
#include "ringdesk/features/maintenance/ui/maintenancefeature.h"
#include "ringdesk/features/notifications/ui/notificationsfeature.h"
#include "ringdesk/features/numbers/ui/numbersfeature.h"
#include "ringdesk/features/phrases/ui/phrasesfeature.h"
#include "ringdesk/features/reports/ui/reportsfeature.h"
#include "ringdesk/features/spreadsheet/ui/spreadsheetfeature.h"
#include "ringdesk/features/statewords/ui/statewordsfeature.h"
#include "ringdesk/features/statistics/ui/statisticsfeature.h"
#include "ringdesk/features/tags/ui/tagsfeature.h"
#include "ringdesk/features/tickets/ui/ticketsfeature.h"
#include "ringdesk/features/tools/ui/toolsfeature.h"

// Each call builds a new set owned by the caller. Start-up installs them from a temporary list
// that is destroyed once its loop ends.
std::vector<std::unique_ptr<DeskFeature>> deskFeatures()
{
    // The query window and the contact book copy their hooks when installed: those that fill them first.
    std::vector<std::unique_ptr<DeskFeature>> features;
    features.push_back(std::make_unique<TicketsFeature>());
    features.push_back(std::make_unique<SpreadsheetFeature>());
    features.push_back(std::make_unique<ReportsFeature>());
    features.push_back(std::make_unique<MaintenanceFeature>());
    features.push_back(std::make_unique<ToolsFeature>());
    features.push_back(std::make_unique<LiveDesksFeature>());  // fills the two windows' hooks too
    // If LiveDesksFeature came after this one, the hooks it fills would be missing from the copy
    // the query window keeps.
    features.push_back(std::make_unique<CallLogFeature>());
    features.push_back(std::make_unique<ContactsFeature>());
    features.push_back(std::make_unique<PhrasesFeature>());
    features.push_back(std::make_unique<StateWordsFeature>());
    features.push_back(std::make_unique<StatisticsFeature>());
    features.push_back(std::make_unique<NotificationsFeature>());
    features.push_back(std::make_unique<TagsFeature>());
    features.push_back(std::make_unique<NumbersFeature>());
    return features;
}

// Each entry takes the owner widget and acts only when it is the main window. For any other widget
// it does nothing or returns null.
DeskWindowAccess mainWindowAccess()
{
    DeskWindowAccess access;
    // None of the lambdas captures anything, so the access can be copied into every feature and
    // outlive this call.
    access.addLogLine = [](QWidget* owner, const QString& line) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner))
            window->addLogLine(line);
    };
    access.refreshCallList = [](QWidget* owner) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner))
            window->refreshCallList();
    };
    access.shownContact = [](QWidget* owner) -> RecordSet* {
        auto* window = qobject_cast<TfrmVeskMain*>(owner);
        // The pointer leads into the window's call records and stays valid only while that window
        // lives.
        return window ? &window->records().users() : nullptr;
    };
    access.showCall = [](QWidget* owner, const QString& callId) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner)) {
            // The window is brought forward first, so the record appears in a visible window even
            // when it waited in the tray.
            window->ShowMainWindow();
            window->ShowLogRecord(callId);
        }
    };
    access.showUnhandledToday = [](QWidget* owner) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner))
            window->ShowUnhandledCalls(QDate::currentDate());
    };
    access.callRecords = [](QWidget* owner) -> CallRecords* {
        auto* window = qobject_cast<TfrmVeskMain*>(owner);
        return window ? &window->records() : nullptr;
    };
    access.dialBack = [](QWidget* owner, const QString& number) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner))
            window->DialBack(number);
    };
    access.showCallWorkers = [](QWidget* owner, const QHash<QString, QString>& workers) {
        if (auto* window = qobject_cast<TfrmVeskMain*>(owner))
            window->showCallWorkers(workers);
    };
    return access;
}
