// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include "ringdesk/core/contactmatcher.h"
#include "ringdesk/core/contactmerge.h"
#include "ringdesk/core/editconflict.h"

class RecordSet;
class TdmTele;

// One stored call as the main window shows it. A column the table lacks stays unset.
struct StoredCall {
    QString id;
    QString tele;
    QDateTime time;
    bool done = false;
    std::optional<QString> note, deal, recorder, operater;
    std::optional<QString> userId;  // unset: no UserID column; empty: not linked
};

// What the window writes back for the call on display.
struct CallFeedback {
    QString note, deal, recorder, operater;
    QString userId;  // the contact on display, empty for one not saved yet
};

// The call log and the contacts behind the main window: finding the caller among the contacts, the
// moves through the stored calls, the two call lists, the handled mark and saving. Widget-free; the
// window binds its controls to the three record sets and keeps the order of the steps.
//
// Every number, name and search text travels as a bound value.
class CallRecords : public QObject {
    Q_OBJECT
public:
    explicit CallRecords(TdmTele& dm, QObject* parent = nullptr);

    RecordSet& users() { return *m_users; }        // aqyUsers: the contacts matching the call
    RecordSet& teleLogs() { return *m_teleLogs; }  // aqyTeleLogs: the call list
    TdmTele& dataModule() { return m_dm; }

    QString currentCallId;  // empty: no call is current
    int listCount = 10;     // ListLogsCount

    // Contacts -----------------------------------------------------------------------------------
    // Contacts any of whose six telephone columns contains the number; the lowest ID first. With a
    // contact matcher installed, those with the same number come first, and a number of
    // kShortNumberDigits digits or fewer finds only those.
    bool FindUserByTele(const QString& number);
    // How the contact of that ID was found, when the contacts shown came from FindUserByTele.
    std::optional<ContactMatchKind> matchKind(qlonglong id) const;
    // One contact; false for an ID of 0 or less, a text that is no ID, or none found.
    bool FindUserById(const QString& id);
    // The contact a call of the number is linked to; matchKind then tells how it matches the number
    // as FindUserByTele would have found it (nothing when it does not, as after a hand-made link).
    bool FindLinkedUser(const QString& id, const QString& number);
    // A new, unsaved contact for the number (insert state).
    void appendContactFor(const QString& number);
    // The contact query's row in insert or edit state, unless it already is.
    bool editContact();

    // TookTheirs: another desk had changed the contact meanwhile and its version is now shown.
    enum class ContactSave { NotNeeded, Saved, Added, KeptExisting, TookTheirs, Failed };
    // Stores the contact on display (edit: post; insert: post, unless a contact of the same name
    // exists and askAddSameName(name) says no, then the existing one is shown).
    // An edit over another desk's change since the contact was read stores what
    // onContactConflict (mine, theirs) chooses; without it, mine.
    ContactSave saveContact(const std::function<bool(const QString& name)>& askAddSameName);
    std::function<EditConflictChoice(const ContactFields& mine, const ContactFields& theirs)>
        onContactConflict;

    // Calls -------------------------------------------------------------------------------------
    void EnsureCurrentCall();
    std::optional<StoredCall> readCall(const QString& id);
    QString firstCallId();
    QString lastCallId();
    QString callBefore(const QString& id);  // empty when none
    QString callAfter(const QString& id);   // empty when none
    // Deletes the call; false (with error set) when the statement failed.
    bool deleteCall(const QString& id, QString* error = nullptr);
    // Writes the feedback into the current call; failures are ignored as the feedback is optional.
    // When another desk changed the call's memos since this one read them (readCall), the
    // feedback stored is the answer of onFeedbackConflict (mine, theirs); without it, mine.
    void saveFeedback(const CallFeedback& feedback);
    std::function<CallFeedback(const CallFeedback& mine, const CallFeedback& theirs)> onFeedbackConflict;
    // The handled mark; on failure error holds a description of the statement.
    bool setHandled(const QString& id, bool done, QString* error);

    // Call lists ---------------------------------------------------------------------------------
    // Tab 0: the newest calls not handled yet.
    bool ListLatestCalls(QString* error);
    // Tab 1: the calls of the number, and those linked to the contact (contactId may be empty).
    bool ListCustomerCalls(const QString& number, const QString& contactId, QString* error);
    // The calls of that day not handled yet (the tray's count), newest first.
    bool ListUnhandledOn(const QDate& day, QString* error);
    // Puts the list's cursor on the row of the call, when the list has it.
    void locateInList(const QString& id);

private:
    QString scalar(const QString& statement, const QList<QPair<QString, QVariant>>& values = {});
    bool openList(const QString& where, const QList<QPair<QString, QVariant>>& values, QString* error);
    QString quote(const QString& identifier) const;
    static QVariant idValue(const QString& id);
    bool findByMatcher(ContactMatcher& matcher, const QString& number);
    // Asks over another desk's change of the contact being edited and puts the answer in its
    // buffer; false when theirs was taken (the edit is dropped and the stored contact shown).
    bool settleContactConflict();
    std::optional<ContactFields> storedContact(const QVariant& id);
    // The contacts' statement run again, the cursor on the contact of that ID.
    void reopenContactsAt(const QVariant& id);

    CallFeedback feedbackOfRow() const;

    TdmTele& m_dm;
    // The memos of the call as last read or written here, to tell another desk's change.
    QString m_readCallId;
    CallFeedback m_readFeedback;
    RecordSet* m_users;
    RecordSet* m_teleLogs;
    RecordSet* m_logs;
    QList<qlonglong> m_sameNumber;  // of the last look-up
    bool m_foundByNumber = false;   // the contacts shown came from FindUserByTele
};
