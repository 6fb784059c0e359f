// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QDateTime>

namespace sheets {

// Linear, case-insensitive scan where the first match wins. The pointer stays valid only while the
// grid is unchanged.
const GridColumn* columnOf(const QString& field, const Grid& grid)
{
    for (const GridColumn& c : grid)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QString titleOf(const QString& field, const Grid& grid)
{
    const GridColumn* c = columnOf(field, grid);
    return c && !c->title.isEmpty() ? c->title : field;
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Formats are tried in order and the first valid one wins. "2024/5/1 8:30" fails the dash
    // formats and "yyyy/M/d H:mm:ss", then matches "yyyy/M/d H:mm". A date alone gives midnight.
    static const char* const formats[] = {
        "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd hh:mm",
        "yyyy-MM-dd",          "yyyy/M/d H:mm:ss",        "yyyy/M/d H:mm",       "yyyy/M/d",
        "yyyy-M-d H:mm:ss",    "yyyy-M-d H:mm",           "yyyy-M-d",            "yyyy.M.d H:mm:ss",
        "yyyy.M.d",
    };
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QDateTime valueDateTime(const QVariant& value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return parseDateTime(value.toString());
}

QString valueText(const QVariant& value, FieldKind kind)
{
    if (value.isNull())
        return {};
    // When a value cannot be read as a date-time, it falls through to its plain text, so "n/a" in
    // a date column stays "n/a".
    if (kind == FieldKind::DateTime || value.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = valueDateTime(value);
        if (dt.isValid())
            return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    return value.toString();
}

}  // namespace sheets
