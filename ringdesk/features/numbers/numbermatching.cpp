// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/numbers/numbermatching.h"

#include "ringdesk/core/contactmatcher.h"
#include "ringdesk/core/datamodule.h"

#include <QRegularExpression>

#include <atomic>

namespace numbers {

namespace {

// Keys within kSection. The last two do not hold rules: they record which rules the canonical
// table was read under and whether the contains pieces were cut.
const QString kRegion = QStringLiteral("国家");
const QString kAreaCode = QStringLiteral("区号");
const QString kOutsideLine = QStringLiteral("出局号");
const QString kIpPrefixes = QStringLiteral("IP长途前缀");
const QString kBuiltWith = QStringLiteral("号码表规则");  // the rules the table was read under
const QString kPartsCut = QStringLiteral("号码片段");     // "1" once the contains index was cut whole

// Splits on runs of ASCII commas, full-width commas and whitespace and drops empty entries, so "9,
// 0" and "9，0" both give ["9", "0"].
QStringList listOf(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("[,，\\s]+")), Qt::SkipEmptyParts);
}

QString fingerprint(const NumberRules& r)
{
    return QStringList{r.region, r.areaCode, r.outsideLinePrefixes.join(u','), r.ipPrefixes.join(u',')}.join(u';');
}

// Forwards both look-ups to the store it owns. The data module keeps the matcher, so the store
// built by installMatching lives as long as that matcher.
class StoreMatcher : public ContactMatcher {
public:
    explicit StoreMatcher(std::unique_ptr<UserNumberStore> store) : m_store(std::move(store)) {}
    QList<qlonglong> sameNumber(const QString& delivered) override
    {
        return m_store->sameNumber(delivered);
    }
    std::optional<SqlDialect::Condition> containsCondition(const QString& text) override
    {
        return m_store->containsCondition(text);
    }

private:
    std::unique_ptr<UserNumberStore> m_store;
};

}  // namespace

// A region that is blank after trimming falls back to the default, and upper-casing makes "cn"
// read as "CN". A missing prefix key falls back to the default list joined with commas, which
// listOf splits again.
NumberRules loadRules(TdmTele& dm)
{
    const NumberRules defaults;
    NumberRules r;
    r.region = dm.ReadStateValue(kSection, kRegion, defaults.region).trimmed().toUpper();
    if (r.region.isEmpty())
        r.region = defaults.region;
    r.areaCode = dm.ReadStateValue(kSection, kAreaCode, defaults.areaCode).trimmed();
    r.outsideLinePrefixes = listOf(dm.ReadStateValue(kSection, kOutsideLine, defaults.outsideLinePrefixes.join(u',')));
    r.ipPrefixes = listOf(dm.ReadStateValue(kSection, kIpPrefixes, defaults.ipPrefixes.join(u',')));
    return r;
}

namespace {
// Process-wide and atomic, so rulesRevision can be read from any thread.
std::atomic<int> savedRuleChanges{0};
}  // namespace

int rulesRevision()
{
    return savedRuleChanges.load();
}

void saveRules(TdmTele& dm, const NumberRules& rules)
{
    // Counted on every save, even when the rules did not change, so a new revision only says that
    // a save happened.
    ++savedRuleChanges;
    dm.WriteStateValue(kSection, kRegion, rules.region);
    dm.WriteStateValue(kSection, kAreaCode, rules.areaCode);
    dm.WriteStateValue(kSection, kOutsideLine, rules.outsideLinePrefixes.join(u','));
    dm.WriteStateValue(kSection, kIpPrefixes, rules.ipPrefixes.join(u','));
}

bool installMatching(TdmTele& dm, const UserNumberStore::Progress& progress, QString* error)
{
    // The old matcher is removed first. If any step below fails, the data module has no matcher at
    // all, rather than one built under the old rules.
    dm.setContactMatcher({});
    const NumberRules rules = loadRules(dm);
    auto store = std::make_unique<UserNumberStore>(dm.connectionName(), dm.dialect(), NumberReader(rules));
    bool isNew = false, partsNew = false;
    if (!store->ensureSchema(&isNew, &partsNew)) {
        if (error)
            *error = store->lastError();
        return false;
    }
    // Pieces missing: a database of an earlier version, or a cut that did not finish.
    const bool cutParts = partsNew || dm.ReadStateValue(kSection, kPartsCut, QString()) != QLatin1String("1");
    // A new table, or one read under other rules, is rebuilt in full, and cutParts lets that same
    // build cut the pieces. Otherwise only missing pieces are cut.
    if (isNew || dm.ReadStateValue(kSection, kBuiltWith, QString()) != fingerprint(rules)) {
        if (!store->build(progress, cutParts)) {
            if (error)
                *error = store->lastError();
            return false;
        }
        // Both markers are written only after the build succeeded. A cancelled or failed build
        // leaves the old fingerprint, so the next start builds again.
        dm.WriteStateValue(kSection, kBuiltWith, fingerprint(rules));
        dm.WriteStateValue(kSection, kPartsCut, QStringLiteral("1"));
    } else if (cutParts) {
        if (!store->buildParts(progress)) {
            if (error)
                *error = store->lastError();
            return false;
        }
        dm.WriteStateValue(kSection, kPartsCut, QStringLiteral("1"));
    }
    // Installed last, so look-ups only ever meet a store whose table agrees with the current
    // rules.
    dm.setContactMatcher(std::make_unique<StoreMatcher>(std::move(store)));
    return true;
}

}  // namespace numbers
