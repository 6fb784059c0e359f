// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes as a workbook file to the reader of imports: the zip container, the
// workbook, shared strings, styles and the sheet, read row by row to the end or to the reader's
// error. Part limits and the number of shared strings are lowered so that a small input cannot keep
// a run busy for long, and reaches them.
#include "ringdesk/features/spreadsheet/xlsxreader.h"

#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
// Last: its check() macro must not meet the headers above.
#include "testing/fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();

    sheets::XlsxReader reader;
    reader.setPartLimits(qint64(4) << 20, qint64(1) << 20);
    reader.setSharedStringLimit(64);
    if (!reader.open(file.fileName())) {
        check(!reader.error().isEmpty());
        return 0;
    }
    sheets::SheetRow row;
    int lastRow = 0;
    while (reader.next(row)) {
        check(row.number > lastRow);  // rows come in order, each once
        lastRow = row.number;
        qsizetype text = 0;
        for (const sheets::Cell& cell : row.cells)
            text += cell.text.size();
        check(text <= sheets::XlsxReader::kMaxRowText);
    }
    return 0;
}
