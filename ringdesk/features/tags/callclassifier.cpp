// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/tags/callclassifier.h"

#include "ringdesk/core/datamodule.h"
#include "ringdesk/features/numbers/numbermatching.h"
#include "ringdesk/features/tags/tagstore.h"

#include <QStringList>

namespace tags {

// The word is trimmed and matched case-insensitively. The listed blocking words (both scripts,
// plus kBlocked itself) give kBlocked, and the VIP words give kVip. Any other word comes back
// trimmed as its own kind.
QString kindOf(const QString& word)
{
    static const QStringList blockedWords{QStringLiteral("骚扰"), QStringLiteral("拦截"), QStringLiteral("騷擾"),
                                          QStringLiteral("攔截"), kBlocked};
    static const QStringList vipWords{QStringLiteral("贵宾"), QStringLiteral("貴賓"), kVip};
    const QString w = word.trimmed();
    if (blockedWords.contains(w, Qt::CaseInsensitive))
        return kBlocked;
    if (vipWords.contains(w, Qt::CaseInsensitive))
        return kVip;
    return w;
}

NumberTag tagFromLabel(const QString& number, const QString& label)
{
    // Only the number is trimmed; the label is kept as given, and its kind is derived from it.
    return {number.trimmed(), label, kindOf(label)};
}

CallTag CallClassifier::classify(const QString& number)
{
    TagStore store(m_dm.connectionName(), m_dm.dialect());
    // The table is ensured only before the first load. If that fails the call returns an empty
    // CallTag and the next call tries again.
    if (!m_loaded && !store.ensureTable())
        return {};
    const TagStore::Stamp stamp = store.stamp();
    const int rulesRevision = numbers::rulesRevision();
    // The matcher is rebuilt on the first call, when the tag store's stamp changes, or when the
    // number rules' revision changes. Otherwise the cached one is reused.
    if (!m_loaded || stamp != m_stamp || rulesRevision != m_rulesRevision) {
        m_matcher = TagMatcher(store.load(), numbers::NumberReader(numbers::loadRules(m_dm)));
        m_stamp = stamp;
        m_rulesRevision = rulesRevision;
        m_loaded = true;
    }
    const std::optional<NumberTag> tag = m_matcher.match(number);
    if (!tag)
        return {};
    CallTag result;
    // An empty label falls back to the kind.
    result.label = tag->label.isEmpty() ? tag->kind : tag->label;
    const QString kind = kindOf(tag->kind);
    result.blocked = kind == kBlocked;
    result.vip = kind == kVip;
    // Only blocked calls can be quiet, and the setting defaults to true when it was never stored.
    result.quiet = result.blocked && m_dm.ReadStateBool(kSettingsSection, kQuietBlockedIdent, true);
    return result;
}

}  // namespace tags
