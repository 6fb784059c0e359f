// Feeds arbitrary bytes as a report template file: a file the reader refuses must say why; a file it
// accepts must write out as a template that reads back to the same text.
#include "ringdesk/features/reports/templatexml.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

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
    return 0;
}
