// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/numbers/numberreader.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace tags {

// Kinds the desk acts on; any other kind is only a label to show.
inline const QString kBlocked = QStringLiteral("blocked");
inline const QString kVip = QStringLiteral("vip");

// One row of the tag list: a number, or a prefix written with a trailing '*' ("400*", "+8621*").
struct NumberTag {
    QString pattern;
    QString label;
    QString kind;
};

// Finds the tag of a number: an exact number beats any prefix, and the longest prefix wins.
// Numbers and patterns compare in their canonical form under the desk's number rules, so
// "+86 21 6666 8888" and "02166668888" are one number, and "0755*" covers "+86 755 …".
class TagMatcher {
public:
    TagMatcher() = default;
    explicit TagMatcher(const QList<NumberTag>& tags, numbers::NumberReader reader = numbers::NumberReader());

    std::optional<NumberTag> match(const QString& number) const;
    bool isEmpty() const { return m_exact.isEmpty() && m_prefixes.isEmpty(); }

private:
    void addPrefix(const QString& key, const NumberTag& tag);

    numbers::NumberReader m_reader;
    QHash<QString, NumberTag> m_exact;
    QHash<QString, NumberTag> m_prefixes;
    int m_longestPrefix = 0;
};

}  // namespace tags
