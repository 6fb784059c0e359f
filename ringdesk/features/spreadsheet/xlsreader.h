// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/spreadsheet/sheetcell.h"

// The first sheet of a legacy binary workbook (".xls"), read with freexl.
namespace sheets {

class XlsReader : public RowSource {
public:
    XlsReader() = default;
    ~XlsReader() override;
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;

    bool open(const QString& path);
    bool next(SheetRow& row) override;
    QString error() const override { return m_error; }

private:
    const void* m_handle = nullptr;
    unsigned m_rows = 0;
    unsigned short m_columns = 0;
    unsigned m_next = 0;
    QString m_error;
};

}  // namespace sheets
