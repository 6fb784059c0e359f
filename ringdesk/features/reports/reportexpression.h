// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Texts of report objects hold expressions in brackets: "Page [Page] of [TotalPages#]",
// "[frxDBDataset1."Tele"]", "[QueryCondition]". An expression is a quoted text ('it''s'), a number, a
// data field (data set, a dot, the field name, quoted or plain), a variable, a system value (Date,
// Time, Page, Page#, TotalPages, TotalPages#, Line, Line#), or several of them joined by '+'.
namespace report {

// What an expression can read at one place of the report.
struct ExpressionContext {
    // A data field's text; false when the data set or the field is unknown.
    std::function<bool(const QString& dataSet, const QString& field, QString& text)> field;
    // A variable's expression; false when there is no such variable.
    std::function<bool(const QString& name, QString& expression)> variable;
    QDateTime printedAt;
    int page = 0;  // from 1
    int totalPages = 0;
    int line = 0;  // the row of the master data band, from 1
};

struct ExpressionResult {
    bool ok = true;
    QString text;  // the value, or the reason when !ok
};

ExpressionResult evaluateExpression(const QString& expression, const ExpressionContext& context);

// The text with every bracketed expression replaced by its value; an expression that cannot be
// evaluated shows as "[Error: reason]" in its place. An opening bracket without its closing one is
// kept as it is. Brackets and variables nest 256 deep at most, and one text's expressions read and
// produce 2^20 characters at most (less when `workLeft` has less left; it is reduced by what the text took).
QString expandText(const QString& text, const ExpressionContext& context, qsizetype* workLeft = nullptr);

// The bracketed expressions of a text, in order.
QStringList expressionsIn(const QString& text);

// A quoted text literal whose value is exactly `text` (quotes inside are doubled).
QString quoteLiteral(const QString& text);

// A field reference as templates write it: frxDBDataset1."Tele".
QString fieldReference(const QString& dataSet, const QString& field);

}  // namespace report
