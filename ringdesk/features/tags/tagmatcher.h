#pragma once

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

// The form numbers and patterns are compared in; one place so that a better reader is one line away.
QString matchKey(const QString& number);

// Finds the tag of a number: an exact number beats any prefix, and the longest prefix wins.
class TagMatcher {
public:
    TagMatcher() = default;
    explicit TagMatcher(const QList<NumberTag>& tags);

    std::optional<NumberTag> match(const QString& number) const;
    bool isEmpty() const { return m_exact.isEmpty() && m_prefixes.isEmpty(); }

private:
    QHash<QString, NumberTag> m_exact;
    QHash<QString, NumberTag> m_prefixes;
    int m_longestPrefix = 0;
};

}  // namespace tags
