#include "ringdesk/features/tags/tagmatcher.h"

namespace tags {

QString matchKey(const QString& number)
{
    // Digits only: "+86 21-5555" and "86215555" are one number until canonical numbers arrive.
    QString digits;
    digits.reserve(number.size());
    for (const QChar c : number)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

TagMatcher::TagMatcher(const QList<NumberTag>& tags)
{
    for (const NumberTag& tag : tags) {
        const QString pattern = tag.pattern.trimmed();
        const bool prefix = pattern.endsWith(u'*');
        const QString key = matchKey(prefix ? pattern.chopped(1) : pattern);
        // A pattern without digits would tag every number (or none): it is left out.
        if (key.isEmpty())
            continue;
        if (prefix) {
            if (!m_prefixes.contains(key))
                m_prefixes.insert(key, tag);
            m_longestPrefix = std::max(m_longestPrefix, int(key.size()));
        } else if (!m_exact.contains(key)) {
            m_exact.insert(key, tag);
        }
    }
}

std::optional<NumberTag> TagMatcher::match(const QString& number) const
{
    const QString key = matchKey(number);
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
