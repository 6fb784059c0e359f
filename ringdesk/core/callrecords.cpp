// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/core/callrecords.h"

#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"

// Three record sets made by the data module and parented to this object: m_users for contacts,
// m_teleLogs for call lists and m_logs for a single call. Each is told the table its edits are
// written to.
CallRecords::CallRecords(TdmTele& dm, QObject* parent)
    : QObject(parent), m_dm(dm), m_users(dm.newRecordSet(this)), m_teleLogs(dm.newRecordSet(this)),
      m_logs(dm.newRecordSet(this))
{
    m_users->setObjectName(QStringLiteral("aqyUsers"));
    m_teleLogs->setObjectName(QStringLiteral("aqyTeleLogs"));
    m_logs->setObjectName(QStringLiteral("aqyLogs"));
    m_users->setUpdateTable(QStringLiteral("Users"));
    m_teleLogs->setUpdateTable(QStringLiteral("Logs"));
    m_logs->setUpdateTable(QStringLiteral("Logs"));
}

QString CallRecords::quote(const QString& identifier) const
{
    return m_dm.dialect().quote(identifier);
}

// Numeric ids are bound as integers, so " 42 " becomes 42. Anything else is bound as the text
// itself.
QVariant CallRecords::idValue(const QString& id)
{
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant(id);
}

// Runs on the data module's shared scratch set aqyTem, so whatever it last held is closed and its
// bindings cleared first. Returns the first column of the first row as text, or an empty string
// when the query fails or has no rows.
QString CallRecords::scalar(const QString& statement, const QList<QPair<QString, QVariant>>& values)
{
    RecordSet& q = m_dm.aqyTem();
    q.close();
    q.clearBindings();
    q.setSql(statement);
    for (const auto& v : values)
        q.bindValue(v.first, v.second);
    if (!q.open() || q.isEmpty())
        return {};
    const QString text = RecordSet::textOf(q.value(0, 0));
    q.close();
    return text;
}

// Contacts ---------------------------------------------------------------------------------------

bool CallRecords::FindUserByTele(const QString& number)
{
    // Clears the previous same-number ids and marks the result as found by number; matchKind
    // depends on both.
    m_sameNumber.clear();
    m_foundByNumber = true;
    // When the data module provides a matcher, the search goes through findByMatcher. Otherwise
    // the dialect's telephone condition alone selects the contacts, ordered by ID.
    if (ContactMatcher* matcher = m_dm.contactMatcher())
        return findByMatcher(*matcher, number);
    const SqlDialect::Condition c = m_dm.telephoneContains(number);
    m_users->close();
    m_users->clearBindings();
    m_users->setSql(QStringList{QStringLiteral("SELECT * FROM ") + quote(QStringLiteral("Users")),
                                QStringLiteral("WHERE ") + c.sql,
                                QStringLiteral("ORDER BY ") + quote(QStringLiteral("ID"))});
    for (const auto& v : c.values)
        m_users->bindValue(v.first, v.second);
    // Succeeds only when the query opens and finds at least one contact.
    return m_users->open() && !m_users->isEmpty();
}

bool CallRecords::findByMatcher(ContactMatcher& matcher, const QString& number)
{
    m_sameNumber = matcher.sameNumber(number);
    // containsRuleApplies decides whether the plain contains search is added to the matcher's
    // same-number ids.
    const bool contains = containsRuleApplies(number);
    // The same set twice (filter and order): QSqlQuery binds one placeholder once.
    QStringList same, first;
    QList<QPair<QString, QVariant>> values;
    // Two ids, 7 and 9, give the placeholders :same0, :same1, :first0 and :first1, bound to 7, 9,
    // 7 and 9.
    for (int i = 0; i < m_sameNumber.size(); ++i) {
        same << QStringLiteral(":same%1").arg(i);
        first << QStringLiteral(":first%1").arg(i);
        values.append({same.last(), m_sameNumber.at(i)});
        values.append({first.last(), m_sameNumber.at(i)});
    }
    const QString id = quote(QStringLiteral("ID"));
    const QString users = quote(QStringLiteral("Users"));
    auto inSet = [&](const QStringList& names) {
        // An empty list becomes "1 = 0", which matches nothing, since "IN ()" is not valid SQL.
        return names.isEmpty() ? QStringLiteral("1 = 0") : id + QStringLiteral(" IN (") + names.join(u',') + u')';
    };
    // One set of keys, not "same OR contains": the server plans an OR beside a subquery as a scan.
    QString where = inSet(same);
    // With both sets, the filter becomes ID IN (contains ids UNION ALL same ids). With no same
    // ids, only the contains condition is used; without the contains rule, only the same ids.
    if (contains) {
        const SqlDialect::Condition c = m_dm.telephoneContains(number);
        where = same.isEmpty() ? c.sql
                               : id + QStringLiteral(" IN (SELECT ") + id + QStringLiteral(" FROM ") + users +
                                     QStringLiteral(" WHERE ") + c.sql + QStringLiteral(" UNION ALL SELECT ") + id +
                                     QStringLiteral(" FROM ") + users + QStringLiteral(" WHERE ") + where + u')';
        values += c.values;
    }
    m_users->close();
    m_users->clearBindings();
    // Same-number contacts come first, then the rest, each group by ID.
    m_users->setSql(QStringList{QStringLiteral("SELECT * FROM ") + users, QStringLiteral("WHERE ") + where,
                                QStringLiteral("ORDER BY CASE WHEN ") + inSet(first) +
                                    QStringLiteral(" THEN 0 ELSE 1 END, ") + id});
    for (const auto& v : values)
        m_users->bindValue(v.first, v.second);
    return m_users->open() && !m_users->isEmpty();
}

// Returns nothing after a lookup by id or a new contact. After a lookup by number, a contact
// outside the same-number set counts as Contains.
std::optional<ContactMatchKind> CallRecords::matchKind(qlonglong id) const
{
    if (!m_foundByNumber)
        return std::nullopt;
    return m_sameNumber.contains(id) ? ContactMatchKind::SameNumber : ContactMatchKind::Contains;
}

bool CallRecords::FindUserById(const QString& id)
{
    bool ok = false;
    const qlonglong n = id.trimmed().toLongLong(&ok);
    // An id that is not a positive integer fails without touching m_users or the match state.
    if (!ok || n <= 0)
        return false;
    m_foundByNumber = false;
    m_users->close();
    m_users->clearBindings();
    m_users->setSql(QStringLiteral("SELECT * FROM ") + quote(QStringLiteral("Users")) +
                    QStringLiteral(" WHERE ") + quote(QStringLiteral("ID")) + QStringLiteral(" = :id"));
    m_users->bindValue(QStringLiteral(":id"), n);
    return m_users->open() && !m_users->isEmpty();
}

// Loads the contact by id, then works out whether the number reaches it, so matchKind can answer
// for a contact linked to a call.
bool CallRecords::FindLinkedUser(const QString& id, const QString& number)
{
    if (!FindUserById(id))
        return false;
    const qlonglong contact = m_users->fieldText(QStringLiteral("ID")).toLongLong();
    ContactMatcher* matcher = m_dm.contactMatcher();
    m_sameNumber.clear();
    // The contact counts as same-number only if the matcher's set for this number includes its id.
    if (matcher && !number.isEmpty() && matcher->sameNumber(number).contains(contact))
        m_sameNumber = {contact};
    bool contains = false;
    // Failing that, a substring test over each telephone field decides Contains, when there is no
    // matcher or its contains rule applies.
    if (m_sameNumber.isEmpty() && !number.isEmpty() && (!matcher || containsRuleApplies(number)))
        for (const QString& field : contactcolumns::telephoneFields())
            contains = contains || m_users->fieldText(field).contains(number);
    m_foundByNumber = !m_sameNumber.isEmpty() || contains;
    // Returns true whenever the contact was found, whether or not the number matches it.
    return true;
}

void CallRecords::appendContactFor(const QString& number)
{
    m_foundByNumber = false;
    // An m_users that is already open is reused, so the row is appended to whatever result it
    // holds.
    if (!m_users->isOpen()) {
        // An empty result still brings the columns that a new row needs.
        m_users->clearBindings();
        m_users->setSql(QStringLiteral("SELECT * FROM ") + quote(QStringLiteral("Users")) +
                        QStringLiteral(" WHERE 1 = 0"));
        if (!m_users->open())
            return;
    }
    // The number goes into Tele1 of the new row only when the append succeeds.
    if (m_users->append())
        m_users->setFieldValue(QStringLiteral("Tele1"), number);
}

// A set already editing or inserting is left as is. An open but empty set gets a new row, since
// there is no current row to edit.
bool CallRecords::editContact()
{
    if (m_users->state() == RecordSet::State::Edit || m_users->state() == RecordSet::State::Insert)
        return true;
    if (m_users->isOpen() && m_users->isEmpty())
        return m_users->append();
    return m_users->edit();
}

CallRecords::ContactSave
CallRecords::saveContact(const std::function<bool(const QString& name)>& askAddSameName)
{
    // A contact without a name is never saved, whatever its state.
    const QString name = m_users->fieldText(QStringLiteral("User"));
    if (name.isEmpty())
        return ContactSave::NotNeeded;
    switch (m_users->state()) {
    case RecordSet::State::Edit:
        // When the conflict ends with the other desk's version, nothing is posted.
        if (!settleContactConflict())
            return ContactSave::TookTheirs;
        return m_users->post() ? ContactSave::Saved : ContactSave::Failed;
    case RecordSet::State::Insert: {
        // Looks for an existing contact with the same name, lowest ID first. Without
        // askAddSameName, a duplicate name is added without asking.
        const QString existing = scalar(
            QStringLiteral("SELECT ") + quote(QStringLiteral("ID")) + QStringLiteral(" FROM ") +
                quote(QStringLiteral("Users")) + QStringLiteral(" WHERE ") + quote(QStringLiteral("User")) +
                QStringLiteral(" = :name ORDER BY ") + quote(QStringLiteral("ID")),
            {{QStringLiteral(":name"), name}});
        // When the user declines, the new row is discarded and the existing contact is shown
        // instead.
        if (!existing.isEmpty() && askAddSameName && !askAddSameName(name)) {
            m_users->cancel();
            FindUserById(existing);
            return ContactSave::KeptExisting;
        }
        if (!m_users->post())
            return ContactSave::Failed;
        // Show the contact just stored by its own key: another desk may add one at the same moment.
        FindUserById(m_users->fieldText(QStringLiteral("ID")));
        return ContactSave::Added;
    }
    default:
        return ContactSave::NotNeeded;
    }
}

// Returns false only when the user takes the other desk's version; the edit is then cancelled and
// m_users reopened at the same contact.
bool CallRecords::settleContactConflict()
{
    if (!onContactConflict)
        return true;
    const QVariant id = m_users->fieldByName(QStringLiteral("ID"));
    const std::optional<ContactFields> stored = storedContact(id);
    if (!stored)
        return true;  // deleted meanwhile: the update finds no row and says so
    ContactFields read, mine;
    // read holds each editable field as the record set fetched it at the current row, and mine
    // holds the value being edited. Fields missing from the result are skipped.
    for (const QString& f : contactcolumns::editableFields()) {
        const int column = m_users->fieldIndex(f);
        if (column < 0)
            continue;
        read.insert(f, m_users->value(m_users->recNo(), column));
        mine.insert(f, m_users->fieldByName(f));
    }
    // contactChangedElsewhere compares both against the stored row. With no change elsewhere, the
    // edit posts as usual.
    if (!contactChangedElsewhere(read, mine, *stored))
        return true;
    // Only the kept fields that also appear in mine are written back, so a merge cannot add
    // columns the record set lacks.
    ContactFields kept;
    switch (onContactConflict(mine, *stored)) {
    case EditConflictChoice::KeepMine:
        kept = mine;
        break;
    case EditConflictChoice::Merge:
        kept = mergeContact(read, mine, *stored);
        break;
    case EditConflictChoice::TakeTheirs:
        m_users->cancel();
        reopenContactsAt(id);
        return false;
    }
    // Every field is written, not only those typed here: the row then holds what the desk shows.
    for (auto f = kept.cbegin(); f != kept.cend(); ++f)
        if (mine.contains(f.key()))
            m_users->setFieldValue(f.key(), f.value());
    return true;
}

// Reads the row fresh through the scratch set. Returns nullopt when the query fails or the contact
// is gone.
std::optional<ContactFields> CallRecords::storedContact(const QVariant& id)
{
    RecordSet& q = m_dm.aqyTem();
    q.close();
    q.clearBindings();
    q.setSql(QStringLiteral("SELECT * FROM ") + quote(QStringLiteral("Users")) + QStringLiteral(" WHERE ") +
             quote(QStringLiteral("ID")) + QStringLiteral(" = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.open() || q.isEmpty()) {
        q.close();
        return std::nullopt;
    }
    ContactFields row;
    for (const QString& f : contactcolumns::editableFields())
        if (q.hasField(f))
            row.insert(f, q.fieldByName(f));
    q.close();
    return row;
}

void CallRecords::reopenContactsAt(const QVariant& id)
{
    // Reopens with the statement the set already holds, then moves to the row with the same ID. If
    // that row is gone, the cursor stays where open left it.
    if (!m_users->open())
        return;
    const int column = m_users->fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < m_users->recordCount(); ++row) {
        if (RecordSet::textOf(m_users->value(row, column)) == RecordSet::textOf(id)) {
            m_users->moveTo(row);
            return;
        }
    }
}

// Calls ------------------------------------------------------------------------------------------

void CallRecords::EnsureCurrentCall()
{
    // Falls back to the newest call in Logs. Stays empty when the query gives nothing.
    if (currentCallId.isEmpty())
        currentCallId = lastCallId();
}

// Besides returning the call, it remembers the call's id and feedback as last read; saveFeedback
// compares against them to notice another desk's change.
std::optional<StoredCall> CallRecords::readCall(const QString& id)
{
    m_logs->close();
    // An empty id still closes m_logs.
    if (id.isEmpty())
        return std::nullopt;
    m_logs->clearBindings();
    m_logs->setSql(QStringLiteral("SELECT * FROM ") + quote(QStringLiteral("Logs")) +
                   QStringLiteral(" WHERE ") + quote(QStringLiteral("ID")) + QStringLiteral(" = :id"));
    m_logs->bindValue(QStringLiteral(":id"), idValue(id));
    if (!m_logs->open() || m_logs->isEmpty()) {
        m_logs->close();
        return std::nullopt;
    }
    StoredCall call;
    call.id = m_logs->fieldText(QStringLiteral("ID"));
    call.tele = m_logs->fieldText(QStringLiteral("Tele"));
    // Text is cut to the 19 characters of the yyyy-MM-dd hh:mm:ss form, dropping anything that
    // follows, such as fractional seconds.
    const QVariant time = m_logs->fieldByName(QStringLiteral("CTime"));
    // The embedded engine answers the stored text, the server a date-time.
    call.time = time.typeId() == QMetaType::QDateTime
                    ? time.toDateTime()
                    : QDateTime::fromString(time.toString().left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    call.done = m_logs->fieldByName(QStringLiteral("Done")).toBool();
    // A column absent from the result gives nullopt rather than an empty text, so callers can tell
    // a missing column from an empty value.
    const auto optionalText = [this](const char* field) -> std::optional<QString> {
        const QString name = QLatin1String(field);
        if (!m_logs->hasField(name))
            return std::nullopt;
        return m_logs->fieldText(name);
    };
    call.note = optionalText("Note");
    call.deal = optionalText("Deal");
    call.recorder = optionalText("Recorder");
    call.operater = optionalText("Operater");
    call.userId = optionalText("UserID");
    m_readCallId = call.id;
    // Read before close, because feedbackOfRow uses the current row of m_logs.
    m_readFeedback = feedbackOfRow();
    m_logs->close();
    return call;
}

// Needs m_logs open and positioned on the row to read.
CallFeedback CallRecords::feedbackOfRow() const
{
    return {m_logs->fieldText(QStringLiteral("Note")), m_logs->fieldText(QStringLiteral("Deal")),
            m_logs->fieldText(QStringLiteral("Recorder")), m_logs->fieldText(QStringLiteral("Operater")),
            m_logs->fieldText(QStringLiteral("UserID"))};
}

QString CallRecords::firstCallId()
{
    return scalar(QStringLiteral("SELECT MIN(") + quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
                  quote(QStringLiteral("Logs")));
}

QString CallRecords::lastCallId()
{
    return scalar(QStringLiteral("SELECT MAX(") + quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
                  quote(QStringLiteral("Logs")));
}

// The previous call is the nearest lower ID, not the nearest earlier time; callAfter likewise
// takes the nearest higher ID.
QString CallRecords::callBefore(const QString& id)
{
    return scalar(QStringLiteral("SELECT MAX(") + quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
                      quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
                      quote(QStringLiteral("ID")) + QStringLiteral(" < :id"),
                  {{QStringLiteral(":id"), idValue(id)}});
}

QString CallRecords::callAfter(const QString& id)
{
    return scalar(QStringLiteral("SELECT MIN(") + quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
                      quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
                      quote(QStringLiteral("ID")) + QStringLiteral(" > :id"),
                  {{QStringLiteral(":id"), idValue(id)}});
}

bool CallRecords::deleteCall(const QString& id, QString* error)
{
    RecordSet& q = m_dm.aqyTem();
    q.close();
    q.clearBindings();
    q.setSql(QStringLiteral("DELETE FROM ") + quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
             quote(QStringLiteral("ID")) + QStringLiteral(" = :id"));
    q.bindValue(QStringLiteral(":id"), idValue(id));
    // An id with no row still counts as success, since the statement runs and deletes nothing.
    if (q.exec())
        return true;
    // The error joins the statement and the driver's text with a carriage return.
    if (error)
        *error = q.statementText() + QStringLiteral("\r") + q.lastError();
    return false;
}

void CallRecords::saveFeedback(const CallFeedback& feedback)
{
    // Without a current call, the newest one is used. With no calls at all, nothing is saved.
    EnsureCurrentCall();
    if (currentCallId.isEmpty())
        return;
    m_logs->close();
    m_logs->clearBindings();
    m_logs->setSql(QStringLiteral("SELECT * FROM ") + quote(QStringLiteral("Logs")) +
                   QStringLiteral(" WHERE ") + quote(QStringLiteral("ID")) + QStringLiteral(" = :id"));
    m_logs->bindValue(QStringLiteral(":id"), idValue(currentCallId));
    // If the row cannot be read or put into edit, nothing is written and m_logs is only closed.
    if (m_logs->open() && !m_logs->isEmpty() && m_logs->edit()) {
        CallFeedback stored = feedback;
        const CallFeedback theirs = feedbackOfRow();
        const auto memos = [](const CallFeedback& f) {
            return QStringList{f.note, f.deal, f.recorder, f.operater};
        };
        // The conflict callback is asked only when this desk last read this same call, another
        // desk has since changed one of the four memo fields, and that text also differs from what
        // is being saved. If "a" was read and "b" is now stored, saving "c" asks, but saving "b"
        // does not.
        if (onFeedbackConflict && m_readCallId == currentCallId && memos(theirs) != memos(m_readFeedback) &&
            memos(theirs) != memos(feedback))
            stored = onFeedbackConflict(feedback, theirs);
        m_logs->setFieldValue(QStringLiteral("Note"), stored.note);
        m_logs->setFieldValue(QStringLiteral("Deal"), stored.deal);
        m_logs->setFieldValue(QStringLiteral("Recorder"), stored.recorder);
        m_logs->setFieldValue(QStringLiteral("Operater"), stored.operater);
        bool ok = false;
        // A user id that is not a number is stored as NULL.
        const qlonglong user = stored.userId.toLongLong(&ok);
        m_logs->setFieldValue(QStringLiteral("UserID"), ok ? QVariant(user) : QVariant());
        // The saved values become the new baseline only when the post succeeds; after a failure
        // the next save still compares against the older read.
        if (m_logs->post()) {
            m_readCallId = currentCallId;
            m_readFeedback = stored;
        }
    }
    m_logs->close();
}

bool CallRecords::setHandled(const QString& id, bool done, QString* error)
{
    RecordSet& q = m_dm.aqyTem();
    q.close();
    q.clearBindings();
    q.setSql(QStringLiteral("UPDATE ") + quote(QStringLiteral("Logs")) + QStringLiteral(" SET ") +
             quote(QStringLiteral("Done")) + QStringLiteral(" = :done WHERE ") + quote(QStringLiteral("ID")) +
             QStringLiteral(" = :id"));
    q.bindValue(QStringLiteral(":done"), done);
    q.bindValue(QStringLiteral(":id"), idValue(id));
    if (q.exec())
        return true;
    if (error)
        *error = q.statementText() + QStringLiteral(" ") + q.lastError();
    return false;
}

// Call lists ---------------------------------------------------------------------------------------

bool CallRecords::openList(const QString& where, const QList<QPair<QString, QVariant>>& values,
                           QString* error)
{
    // Every list is newest first. qMax(0, listCount) goes to the dialect's firstRows, so a
    // negative count is passed as 0.
    const QString select = QStringLiteral("SELECT * FROM ") + quote(QStringLiteral("Logs")) +
                           QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") +
                           quote(QStringLiteral("ID")) + QStringLiteral(" DESC");
    m_teleLogs->close();
    m_teleLogs->clearBindings();
    m_teleLogs->setSql(m_dm.dialect().firstRows(select, qMax(0, listCount)));
    for (const auto& v : values)
        m_teleLogs->bindValue(v.first, v.second);
    if (m_teleLogs->open())
        return true;
    if (error)
        *error = m_teleLogs->statementText() + QStringLiteral("\r") + m_teleLogs->lastError();
    return false;
}

bool CallRecords::ListLatestCalls(QString* error)
{
    // The latest calls are only the unhandled ones, in the dialect's own condition.
    return openList(m_dm.dialect().notHandled(), {}, error);
}

bool CallRecords::ListUnhandledOn(const QDate& day, QString* error)
{
    const SqlDialect& d = m_dm.dialect();
    // The day is a half-open range from its midnight to the next one, so a call at exactly
    // midnight belongs to one day only.
    const QString where = quote(QStringLiteral("CTime")) + QStringLiteral(" >= ") + d.dateParam(QStringLiteral(":from")) +
                          QStringLiteral(" AND ") + quote(QStringLiteral("CTime")) + QStringLiteral(" < ") +
                          d.dateParam(QStringLiteral(":to")) + QStringLiteral(" AND ") + d.notHandled();
    return openList(where,
                    {{QStringLiteral(":from"), SqlDialect::dateText(day.startOfDay())},
                     {QStringLiteral(":to"), SqlDialect::dateText(day.addDays(1).startOfDay())}},
                    error);
}

bool CallRecords::ListCustomerCalls(const QString& number, const QString& contactId, QString* error)
{
    bool ok = false;
    const qlonglong contact = contactId.toLongLong(&ok);
    // Calls from this number and, for a positive contact id, every call linked to that contact.
    // The two are joined by OR and wrapped in parentheses as a single condition.
    QString where = quote(QStringLiteral("Tele")) + QStringLiteral(" = :tele");
    QList<QPair<QString, QVariant>> values{{QStringLiteral(":tele"), number}};
    if (ok && contact > 0) {
        where += QStringLiteral(" OR ") + quote(QStringLiteral("UserID")) + QStringLiteral(" = :user");
        values.append({QStringLiteral(":user"), contact});
    }
    return openList(u'(' + where + u')', values, error);
}

// Moves the list cursor to the call with this id when it is among the loaded rows; otherwise the
// cursor is left alone.
void CallRecords::locateInList(const QString& id)
{
    if (id.isEmpty() || !m_teleLogs->isOpen())
        return;
    const int column = m_teleLogs->fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < m_teleLogs->recordCount(); ++row) {
        if (RecordSet::textOf(m_teleLogs->value(row, column)) == id) {
            m_teleLogs->moveTo(row);
            return;
        }
    }
}
