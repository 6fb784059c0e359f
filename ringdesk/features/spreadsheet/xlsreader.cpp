// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/xlsreader.h"

#include "ringdesk/features/spreadsheet/tabledata.h"

#include <QFile>

#include <freexl.h>

namespace sheets {

XlsReader::~XlsReader()
{
    // m_handle is null unless freexl_open succeeded, so the destructor closes only a handle that
    // freexl opened. This includes a handle left open after the password check refused the
    // workbook.
    if (m_handle)
        freexl_close(m_handle);
}

bool XlsReader::open(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (freexl_open(name.constData(), &m_handle) != FREEXL_OK) {
        // If freexl_open fails, the handle is cleared so that neither the destructor nor next()
        // touches whatever the call left there.
        m_handle = nullptr;
        m_error = QStringLiteral("not a readable .xls workbook");
        return false;
    }
    unsigned info = 0;
    // A password-protected workbook is refused after it has been opened. The handle is kept for
    // the destructor, and next() then returns false at once because m_error is set.
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        m_error = QStringLiteral("the workbook is protected by a password");
        return false;
    }
    if (freexl_select_active_worksheet(m_handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(m_handle, &m_rows, &m_columns) != FREEXL_OK) {
        m_error = QStringLiteral("the workbook has no readable sheet");
        return false;
    }
    return true;
}

bool XlsReader::next(SheetRow& row)
{
    // m_next survives between calls, so each call resumes after the row it last returned. Rows
    // with no readable cell are skipped here instead of being returned empty.
    while (m_handle && m_error.isEmpty() && m_next < m_rows) {
        const unsigned r = m_next++;
        // freexl counts rows from 0, while SheetRow numbers them from 1.
        row = SheetRow{int(r) + 1, {}};
        for (unsigned short c = 0; c < m_columns; ++c) {
            FreeXL_CellValue value{};
            if (freexl_get_cell_value(m_handle, r, c, &value) != FREEXL_OK) {
                m_error = QStringLiteral("the cell %1%2 cannot be read").arg(columnName(c + 1)).arg(r + 1);
                return false;
            }
            Cell cell;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell = Cell::fromNumber(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                cell = Cell::fromNumber(value.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = Cell::fromText(QString::fromUtf8(value.value.text_value));
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                const QDateTime dt = parseDateTime(QString::fromUtf8(value.value.text_value));
                // freexl hands dates over as text. When parseDateTime cannot read that text, the
                // cell keeps it as plain text.
                cell = dt.isValid() ? Cell::fromDateTime(dt) : Cell::fromText(QString::fromUtf8(value.value.text_value));
                break;
            }
            case FREEXL_CELL_TIME:
                cell = Cell::fromText(QString::fromUtf8(value.value.text_value));
                break;
            default:
                // Empty and unknown cells add no entry. The cells vector therefore ends at the
                // last filled column, and gaps keep default cells.
                continue;
            }
            row.cells.resize(c + 1);
            row.cells[c] = cell;
        }
        if (!row.cells.isEmpty())
            return true;
    }
    return false;
}

}  // namespace sheets
