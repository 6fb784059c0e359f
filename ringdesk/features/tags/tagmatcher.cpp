// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tags/tagmatcher.h"

namespace tags {

namespace {

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += QString::number(c.digitValue());
    return digits;
}

}  // namespace

TagMatcher::TagMatcher(const QList<NumberTag>& tags, numbers::NumberReader reader) : m_reader(std::move(reader))
{
    for (const NumberTag& tag : tags) {
        const QString pattern = tag.pattern.trimmed();
        if (pattern.endsWith(u'*')) {
            // Numbers that cannot be read keep their digits: the prefix's digits find those.
            const QString prefix = pattern.chopped(1);
            addPrefix(m_reader.canonicalPrefix(prefix), tag);
            addPrefix(digitsOf(prefix), tag);
            continue;
        }
        // A pattern without digits would tag every number (or none): it is left out.
        const QString key = m_reader.read(pattern).number;
        if (!key.isEmpty() && !m_exact.contains(key))
            m_exact.insert(key, tag);
    }
}

void TagMatcher::addPrefix(const QString& key, const NumberTag& tag)
{
    if (key.isEmpty() || m_prefixes.contains(key))
        return;
    m_prefixes.insert(key, tag);
    m_longestPrefix = std::max(m_longestPrefix, int(key.size()));
}

std::optional<NumberTag> TagMatcher::match(const QString& number) const
{
    const QString key = m_reader.read(number).number;
    if (key.isEmpty())
        return std::nullopt;
    if (const auto exact = m_exact.constFind(key); exact != m_exact.cend())
        return *exact;
    // A prefix may also cover the whole number ("400*" tags "400").
    for (int n = std::min(int(key.size()), m_longestPrefix); n > 0; --n)
        if (const auto hit = m_prefixes.constFind(key.left(n)); hit != m_prefixes.cend())
            return *hit;
    return std::nullopt;
}

}  // namespace tags
