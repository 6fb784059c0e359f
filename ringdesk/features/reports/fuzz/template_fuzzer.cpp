// Feeds arbitrary bytes as a report template file: a file the reader refuses must say why; a file it
// accepts must write out as a template that reads back to the same text.
#include "ringdesk/features/reports/templatexml.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void failed(const char* what, int line)
{
    std::fprintf(stderr, "template_fuzzer: check failed at line %d: %s\n", line, what);
    std::abort();
}

#define check(condition) ((condition) ? (void)0 : failed(#condition, __LINE__))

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
    return 0;
}
