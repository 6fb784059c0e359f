// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a report template file: a file the reader refuses must say why; a file it
// accepts must write out as a template that reads back to the same text, and must lay out over a few
// rows and evaluate its first pages without crashing, hanging or growing without bound.
#include "ringdesk/features/reports/reportdataset.h"
#include "ringdesk/features/reports/reportengine.h"
#include "ringdesk/features/reports/templatexml.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

namespace {

// A few rows with every field there, so that field expressions evaluate.
class FewRows : public report::ReportDataSet {
public:
    int rowCount() override { return 3; }
    QStringList fieldNames() override { return {}; }
    bool text(int row, const QString& field, QString& value) override
    {
        value = field + QString::number(row);
        return true;
    }
};

void layOut(const report::ReportTemplate& layout)
{
    FewRows rows;
    report::Report r;
    r.setLayout(layout);
    for (const report::ReportBand& band : layout.bands)
        if (!band.dataSet.isEmpty())
            r.setDataSet(band.dataSet, &rows);
    if (!r.prepare(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)))) {
        check(!r.error().isEmpty());
        return;
    }
    check(r.prepared().pageCount() >= 1 && r.prepared().pageCount() <= 3);
    for (int page = 0; page < std::min(r.prepared().pageCount(), 2); ++page) {
        qsizetype expanded = 0;
        for (const report::PlacedItem& item : r.composePage(page))
            expanded += item.text.size();
        // The page's budget, plus the template's own texts, which are bounded by the file's size.
        check(expanded <= (qsizetype(8) << 20) + 3 * report::kMaxTemplateBytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const report::TemplateReadResult read =
        report::readTemplate(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!read.ok) {
        check(!read.error.isEmpty());
        return 0;
    }
    const QByteArray written = report::writeTemplate(read.report);
    const report::TemplateReadResult again = report::readTemplate(written);
    check(again.ok);
    check(report::writeTemplate(again.report) == written);
    layOut(read.report);
    return 0;
}
