// Feeds arbitrary bytes as a workbook file to the reader of imports: the zip container, the
// workbook, shared strings, styles and the sheet, read row by row to the end or to the reader's
// error. Part limits are lowered so that a small input cannot keep a run busy for long.
#include "ringdesk/features/spreadsheet/xlsxreader.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void failed(const char* what, int line)
{
    std::fprintf(stderr, "xlsx_fuzzer: check failed at line %d: %s\n", line, what);
    std::abort();
}

#define check(condition) ((condition) ? (void)0 : failed(#condition, __LINE__))

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    sheets::XlsxReader reader;
    reader.setPartLimits(qint64(4) << 20, qint64(1) << 20);
    if (!reader.open(file.fileName())) {
        check(!reader.error().isEmpty());
        return 0;
    }
    sheets::SheetRow row;
    int lastRow = 0;
    while (reader.next(row)) {
        check(row.number > lastRow);  // rows come in order, each once
        lastRow = row.number;
    }
    return 0;
}
