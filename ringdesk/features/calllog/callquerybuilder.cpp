// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/calllog/callquerybuilder.h"

#include "ringdesk/core/contactcolumns.h"
#include "ringdesk/core/pagedquery.h"

#include <QDateTime>

namespace calllog {

// Built once, on the first call. The list starts with the phone box (tag 16) and the time box (tag
// 15), then adds each contact column whose queryTag is not 0, in kColumns order.
const QList<QueryField>& queryFields()
{
    static const QList<QueryField> fields = [] {
        QList<QueryField> list{{16, "Tele", "来电电话"}, {15, "CTime", "时间"}};
        for (const contactcolumns::Column& c : contactcolumns::kColumns) {
            if (c.queryTag == 0)
                continue;
            // This window has always named the fax box after the grid's title.
            const bool fax = qstrcmp(c.field, "Tele5") == 0;
            list.append({c.queryTag, c.field, fax ? c.title : c.label});
        }
        return list;
    }();
    return fields;
}

// The fixed call columns come first, followed by the contact book's editable fields. The list is
// built once.
const QStringList& viewColumns()
{
    static const QStringList columns = QStringList{"ID",   "UID",  "CTime",    "Tele",
                                                   "Note", "Deal", "Recorder", "Operater"} +
                                       contactcolumns::editableFields();
    return columns;
}

// Everything here except ID, UID and CTime is searched with LIKE. Any name outside the view's
// columns is false, including one such as "Done; DROP", so only listed field names ever reach a
// statement.
bool isTextColumn(const QString& field)
{
    static const QStringList notText{"ID", "UID", "CTime"};
    return viewColumns().contains(field) && !notText.contains(field);
}

// The range is half-open, so 23:59:59 is inside the day and the next midnight is not. For
// 2024-02-29 the bounds are 2024-02-29 00:00:00 and 2024-03-01 00:00:00. The prefix keeps
// placeholder names apart: "today" gives :todayfrom and :todayto.
SqlDialect::Condition dayCondition(const SqlDialect& d, const QDate& day, const QString& prefix)
{
    SqlDialect::Condition c;
    const QString from = QStringLiteral(":%1from").arg(prefix);
    const QString to = QStringLiteral(":%1to").arg(prefix);
    const QString ctime = d.quote(QStringLiteral("CTime"));
    c.sql = ctime + QStringLiteral(" >= ") + d.dateParam(from) + QStringLiteral(" AND ") + ctime +
            QStringLiteral(" < ") + d.dateParam(to);
    c.values.append({from, SqlDialect::dateText(day.startOfDay())});
    c.values.append({to, SqlDialect::dateText(day.addDays(1).startOfDay())});
    return c;
}

namespace {

// The texts for people are made from the fields and values themselves, never from the statement.
QString likeText(const QString& field, const QString& pattern)
{
    // The value goes in unescaped, so O'B% shows as User Like 'O'B%'.
    return field + QStringLiteral(" Like '") + pattern + u'\'';
}

QString dayText(const QDate& day)
{
    return QStringLiteral("CTime>='") + SqlDialect::dateText(day.startOfDay()) +
           QStringLiteral("' and CTime<'") + SqlDialect::dateText(day.addDays(1).startOfDay()) + u'\'';
}

// The formats are tried in order and the first valid result wins. "2006-12-1" fails the first
// format and matches the second. If none matches, an invalid date comes back.
QDate parseDay(const QString& text)
{
    for (const char* format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return {};
}

// The last format accepts a time without seconds, such as "2006-12-12 15:30". If no format
// matches, an invalid QDateTime comes back.
QDateTime parseTime(const QString& text)
{
    for (const char* format :
         {"yyyy-MM-dd hh:mm:ss", "yyyy-M-d h:m:s", "yyyy/M/d h:m:s", "yyyy-MM-dd hh:mm"}) {
        const QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t;
    }
    return {};
}

}  // namespace

Built compoundCondition(const SqlDialect& d, const QList<QPair<QString, QString>>& boxes)
{
    Built built;
    QStringList tests;
    QStringList texts;
    // Only LIKE boxes take a number, so the placeholders run :v1, :v2, and so on past :v9 to :v10,
    // while the time box uses its own names.
    int n = 0;
    for (const auto& [field, rawText] : boxes) {
        if (rawText.isEmpty())
            continue;
        if (field == QLatin1String("CTime")) {
            const QString text = rawText.trimmed();
            // The length is counted after trimming. "2006-12-12" has exactly 10 characters and is
            // read as a day; anything longer is read as an exact time.
            if (text.size() > 10) {
                const QDateTime t = parseTime(text);
                // An unparsable time returns at once with ok false and the trimmed text as the
                // error. The sql stays empty, so nothing is run, even when other boxes hold valid
                // text.
                if (!t.isValid()) {
                    built.ok = false;
                    built.error = text;
                    return built;
                }
                tests << d.quote(field) + QStringLiteral(" = ") + d.dateParam(QStringLiteral(":ctime"));
                built.condition.values.append({QStringLiteral(":ctime"), SqlDialect::dateText(t)});
                texts << QStringLiteral("CTime='") + SqlDialect::dateText(t) + u'\'';
            } else {
                const QDate day = parseDay(text);
                if (!day.isValid()) {
                    built.ok = false;
                    built.error = text;
                    return built;
                }
                const SqlDialect::Condition c = dayCondition(d, day, QStringLiteral("ctime"));
                tests << c.sql;
                built.condition.values += c.values;
                texts << dayText(day);
            }
            continue;
        }
        // Fields that are not text view columns are skipped without error.
        if (!isTextColumn(field))
            continue;
        const QString placeholder = QStringLiteral(":v%1").arg(++n);
        tests << d.containsTest(field, placeholder);
        // The bound value is the LIKE pattern made from the input, while the report text keeps the
        // input exactly as typed.
        built.condition.values.append({placeholder, userLikePattern(rawText)});
        texts << likeText(field, rawText);
    }
    // When no box adds a test, the sql is empty, which means every call.
    built.condition.sql = tests.join(QStringLiteral(" AND "));
    built.text = texts.join(QStringLiteral(" and "));
    return built;
}

// Today uses the "today" prefix. A contains search needs a text column and non-empty text, and
// binds the text wrapped as a contains pattern; otherwise the condition is empty.
SqlDialect::Condition openingCondition(const SqlDialect& d, const CallQueryCondition& opening,
                                       const QDate& today)
{
    switch (opening.kind) {
    case CallQueryCondition::Kind::Today:
        return dayCondition(d, today, QStringLiteral("today"));
    case CallQueryCondition::Kind::FieldContains: {
        SqlDialect::Condition c;
        if (!isTextColumn(opening.field) || opening.text.isEmpty())
            return c;
        c.sql = d.containsTest(opening.field, QStringLiteral(":search"));
        c.values.append({QStringLiteral(":search"), SqlDialect::containsPattern(opening.text)});
        return c;
    }
    case CallQueryCondition::Kind::None:
        break;
    }
    return {};
}

// The same rules as openingCondition decide when the text is empty, so the report and the query
// agree. The % signs around the text are for display only; the text itself is not escaped.
QString openingText(const CallQueryCondition& opening, const QDate& today)
{
    switch (opening.kind) {
    case CallQueryCondition::Kind::Today:
        return dayText(today);
    case CallQueryCondition::Kind::FieldContains:
        if (!isTextColumn(opening.field) || opening.text.isEmpty())
            return {};
        return likeText(opening.field, u'%' + opening.text + u'%');
    case CallQueryCondition::Kind::None:
        break;
    }
    return {};
}

}  // namespace calllog
