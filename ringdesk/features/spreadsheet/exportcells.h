// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The per-cell conversions of an export, chosen once per column so that a row of 100,000 costs
// no look-ups: the stored value straight to what the file takes.
namespace sheets {

// A calendar date and time of day, as a workbook cell holds it.
struct DateTimeParts {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// What a column's values are written as.
enum class CellAs { DateTime, Number, Text };

// The kind of cell a field's values become: date-times, text-formatted text of text fields, and
// numbers for the rest (values of those that are no numbers are written as general text).
CellAs cellAsFor(const Field& field);
bool isNumberValue(const QVariant& value);

// A stored date-time as its parts: the stored text "yyyy-MM-dd hh:mm:ss" is read in place, any other
// value the way valueDateTime() reads it. False when the value is no date-time.
bool dateTimeParts(const QVariant& value, DateTimeParts& parts);

// The text of a stored value, as valueText() gives it, without reading a date-time text that is
// already written the one way it would be written back.
QString cellText(const QVariant& value, FieldKind kind);

// A date-time as a workbook holds it: days since 1899-12-30, the time of day as the fraction.
double dateSerial(const DateTimeParts& parts);

// Columns a text takes in a fixed-width file (as displayWidth()), counting in place.
int textColumns(QStringView text);

// Fixed-width texts stay on one line: line breaks and tabs become spaces.
QString oneLine(QString text);

}  // namespace sheets
