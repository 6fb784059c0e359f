// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/notifications/callnoticestore.h"

#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/sqldialect.h"

#include <QSqlQuery>

bool CallNoticeStore::enabled()
{
    // When the key is absent the setting reads as true.
    return m_dm.ReadStateBool(m_dm.settingsSection(), QString::fromUtf8(kEnabledIdent), true);
}

void CallNoticeStore::setEnabled(bool enabled)
{
    m_dm.WriteStateBool(m_dm.settingsSection(), QString::fromUtf8(kEnabledIdent), enabled);
}

NotifiedCall CallNoticeStore::loggedCall(const QString& number, const QDateTime& callTime, const QString& storedTime)
{
    // The result starts with the caller's number and time, so a usable notice comes back even when
    // the database is closed.
    NotifiedCall call;
    call.number = number;
    call.time = callTime;
    QSqlDatabase db = m_dm.database();
    if (!db.isOpen())
        return call;
    const SqlDialect& d = m_dm.dialect();
    // The stored time must match this exact format. An empty or differently formatted text leaves
    // the time as callTime and skips the ID lookup.
    const QDateTime stored = QDateTime::fromString(storedTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (stored.isValid()) {
        call.time = stored;
        QSqlQuery q(db);
        // MAX(ID) picks the newest row when the same number was logged twice with the same time
        // text.
        q.prepare(QStringLiteral("SELECT MAX(") + d.quote(QStringLiteral("ID")) + QStringLiteral(") FROM ") +
                  d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") + d.quote(QStringLiteral("Tele")) +
                  QStringLiteral(" = :tele AND ") + d.quote(QStringLiteral("CTime")) + QStringLiteral(" = ") +
                  d.dateParam(QStringLiteral(":ctime")));
        q.bindValue(QStringLiteral(":tele"), number);
        q.bindValue(QStringLiteral(":ctime"), storedTime);
        // MAX over no rows still returns one row holding NULL, so next() alone would succeed; the
        // null check keeps callId empty in that case.
        if (q.exec() && q.next() && !q.isNull(0))
            call.callId = q.value(0).toString();
    }
    // An empty number skips the contact lookup.
    if (number.isEmpty())
        return call;
    // The condition carries its own SQL fragment and placeholder values, and the loop below binds
    // them.
    const SqlDialect::Condition c = m_dm.telephoneContains(number);
    QSqlQuery contact(db);
    // Ordering by ID and keeping one row makes the contact with the lowest ID win when several
    // contacts share the number.
    contact.prepare(d.firstRows(QStringLiteral("SELECT ") + d.quote(QStringLiteral("User")) + QStringLiteral(", ") +
                                    d.quote(QStringLiteral("Corp")) + QStringLiteral(" FROM ") +
                                    d.quote(QStringLiteral("Users")) + QStringLiteral(" WHERE ") + c.sql +
                                    QStringLiteral(" ORDER BY ") + d.quote(QStringLiteral("ID")),
                                1));
    for (const auto& v : c.values)
        contact.bindValue(v.first, v.second);
    if (contact.exec() && contact.next()) {
        // Name and company are trimmed of surrounding spaces.
        call.name = contact.value(0).toString().trimmed();
        call.company = contact.value(1).toString().trimmed();
    }
    return call;
}

bool CallNoticeStore::isHandled(const QString& callId)
{
    QSqlDatabase db = m_dm.database();
    bool ok = false;
    // A call ID that is not an integer, such as an empty one, answers false without querying.
    const qlonglong id = callId.toLongLong(&ok);
    if (!db.isOpen() || !ok)
        return false;
    const SqlDialect& d = m_dm.dialect();
    QSqlQuery q(db);
    // A row is found only when it exists and is not matched by the dialect's not-handled
    // condition; a missing row also answers false.
    q.prepare(QStringLiteral("SELECT 1 FROM ") + d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
              d.quote(QStringLiteral("ID")) + QStringLiteral(" = :id AND NOT (") + d.notHandled() + u')');
    q.bindValue(QStringLiteral(":id"), id);
    return q.exec() && q.next();
}

int CallNoticeStore::unhandledOn(const QDate& day)
{
    QSqlDatabase db = m_dm.database();
    if (!db.isOpen())
        return -1;
    const SqlDialect& d = m_dm.dialect();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + d.quote(QStringLiteral("Logs")) + QStringLiteral(" WHERE ") +
              d.quote(QStringLiteral("CTime")) + QStringLiteral(" >= ") + d.dateParam(QStringLiteral(":from")) +
              QStringLiteral(" AND ") + d.quote(QStringLiteral("CTime")) + QStringLiteral(" < ") +
              d.dateParam(QStringLiteral(":to")) + QStringLiteral(" AND ") + d.notHandled());
    // The range runs from the day's midnight up to, but not including, the next midnight, so calls
    // at exactly the next midnight belong to the next day.
    q.bindValue(QStringLiteral(":from"), SqlDialect::dateText(day.startOfDay()));
    q.bindValue(QStringLiteral(":to"), SqlDialect::dateText(day.addDays(1).startOfDay()));
    if (!q.exec() || !q.next())
        return -1;
    // Zero is a valid answer; only a closed database or a failed query gives -1.
    return q.value(0).toInt();
}
