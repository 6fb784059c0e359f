// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/core/sqldialect.h"

#include <optional>

#include <QList>
#include <QString>

// How a contact was found for a delivered number.
enum class ContactMatchKind {
    SameNumber,  // one of its numbers reads as the same canonical number
    Contains,    // one of its telephone columns contains the delivered digits
};

// A delivered number of this many digits or fewer ("110", "95588") is contained in too many others
// to mean them: only the same number finds a contact for it.
inline constexpr int kShortNumberDigits = 5;

inline bool containsRuleApplies(const QString& number)
{
    int digits = 0;
    for (const QChar c : number)
        digits += c.isDigit() ? 1 : 0;
    return digits > kShortNumberDigits;
}

// Finds the contacts whose numbers read as the same number as a delivered one; a feature installs it
// into the data module. The contains rule stays with the caller look-up, which may ask the matcher
// for an index of it.
class ContactMatcher {
public:
    virtual ~ContactMatcher() = default;
    // IDs of the contacts with the same canonical number, lowest first.
    virtual QList<qlonglong> sameNumber(const QString& delivered) = 0;
    // A condition on Users that holds exactly for the contacts one of whose telephone columns
    // contains the text, answered from the matcher's own index; nothing when that index cannot
    // answer for this text (the columns are then scanned).
    virtual std::optional<SqlDialect::Condition> containsCondition(const QString& text)
    {
        Q_UNUSED(text);
        return std::nullopt;
    }
};
