// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/reporttemplate.h"

#include <QSet>

namespace report {

// A linear search that returns the first band of that kind.
const ReportBand* ReportTemplate::band(BandKind kind) const
{
    for (const ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// The returned pointer is valid only until the bands list changes.
ReportBand* ReportTemplate::band(BandKind kind)
{
    for (ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Names match without regard to case, and the first match wins.
const ReportVariable* ReportTemplate::variable(const QString& name) const
{
    for (const ReportVariable& v : variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return &v;
    return nullptr;
}

// An existing variable keeps its own spelling: setting title when Title exists updates Title.
void ReportTemplate::setVariable(const QString& name, const QString& value)
{
    for (ReportVariable& v : variables) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.value = value;
            return;
        }
    }
    variables.append({name, value});
}

// Returns the prefix with the smallest free number. For example, with Memo1 and Memo3 in use,
// Memo2 is returned.
QString ReportTemplate::uniqueObjectName(const QString& prefix) const
{
    QSet<QString> used;
    for (const ReportBand& b : bands)
        for (const ReportObject& o : b.objects)
            used.insert(o.name);
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name))
            return name;
    }
}

namespace {
struct KindName {
    BandKind kind;
    const char* name;
};
constexpr KindName kKindNames[] = {{BandKind::ReportTitle, "ReportTitle"},
                                   {BandKind::PageHeader, "PageHeader"},
                                   {BandKind::MasterData, "MasterData"},
                                   {BandKind::PageFooter, "PageFooter"}};
}  // namespace

QString bandKindName(BandKind kind)
{
    for (const KindName& k : kKindNames)
        if (k.kind == kind)
            return QLatin1String(k.name);
    return {};
}

// The match is case-sensitive and uses the same table as bandKindName.
bool bandKindFromName(const QString& name, BandKind& kind)
{
    for (const KindName& k : kKindNames) {
        if (name == QLatin1String(k.name)) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

int bandOrder(BandKind kind)
{
    // This is the enum's order: ReportTitle is 0 and PageFooter is 3.
    return int(kind);
}

}  // namespace report
