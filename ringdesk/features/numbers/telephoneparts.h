// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

#include <optional>

#include <QString>
#include <QStringList>

// The index of the contains rule ("a telephone column's text contains the delivered text"): every
// column's text from its first, fourth, seventh … character on, while four characters or more remain,
// one row each in UserParts(UserID, Part), ordered by Part. A text of six characters or more inside a
// column begins at most two characters before one of those pieces, so the pieces starting with the
// text, the text less its first character or the text less its first two are three range scans of
// one index; the columns themselves then decide. Contacts written since the pieces were cut are noted
// in UserPartsDue and always checked.
namespace numbers::parts {

inline constexpr int kStep = 3;           // a piece starts at every third character
inline constexpr int kShortestPiece = 4;  // characters; shorter tails are not kept
// The shortest text the pieces answer for: whatever its position, a piece starts within its first
// kStep characters and still holds the rest of it.
inline constexpr int kShortestText = kStep - 1 + kShortestPiece;

// The tables, and their indexes apart: a build makes those after the rows.
QStringList tableStatements(const SqlDialect& d);
QStringList indexStatements(const SqlDialect& d);
QStringList dropIndexStatements(const SqlDialect& d);

// Cuts the pieces of the contacts whose ID meets idCondition (a condition on ID with positional
// placeholders, "IN (?, ?)"; empty: every contact) in one statement.
QString insertStatement(const SqlDialect& d, const QString& idCondition = {});

// The contains rule for the text as a condition on Users; nothing for a text shorter than
// kShortestText, which the pieces cannot answer.
std::optional<SqlDialect::Condition> containsCondition(const SqlDialect& d, const QString& text);

}  // namespace numbers::parts
