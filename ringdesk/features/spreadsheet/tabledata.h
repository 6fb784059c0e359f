// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

// A result as export and import see it: its fields with their kinds, the grid that shows it, and the
// records read once from the first.
namespace sheets {

enum class FieldKind { Text, DateTime, Other };

struct Field {
    QString name;
    FieldKind kind = FieldKind::Text;
    int size = 0;  // characters; 0 when the engine gives none
};

// A grid column: the field it shows, its title and its width in characters (the pixel width over the
// width of "A" in the grid's font; 0 when unknown).
struct GridColumn {
    QString field;
    QString title;
    double width = 0;
};
using Grid = QVector<GridColumn>;

// The grid title of a field, or its name where no column shows it.
QString titleOf(const QString& field, const Grid& grid);
const GridColumn* columnOf(const QString& field, const Grid& grid);

// The records of a result in order.
class TableReader {
public:
    virtual ~TableReader() = default;
    virtual QVector<Field> fields() const = 0;
    virtual qint64 count() const = 0;  // -1 when unknown
    // Starts again from the first record.
    virtual bool rewind() = 0;
    // The next record's values in field order; false at the end or on an error.
    virtual bool next(QVector<QVariant>& values) = 0;
    virtual QString error() const = 0;
};

// A stored value as a date-time (a QDateTime, or a text such as "2024-05-01 08:30:00"); invalid
// when it is none.
QDateTime valueDateTime(const QVariant& value);
// The text of a stored value: date-times as "yyyy-MM-dd hh:mm:ss", null as empty.
QString valueText(const QVariant& value, FieldKind kind);
// Reads "yyyy-MM-dd hh:mm:ss" and the other usual ways of writing a date and time; invalid when none fits.
QDateTime parseDateTime(const QString& text);

// Reports work done; answering false asks to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

}  // namespace sheets
