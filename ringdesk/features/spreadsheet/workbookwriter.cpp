// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/workbookwriter.h"

#include "ringdesk/features/spreadsheet/sheetcell.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sheets {

namespace {

// Deflate's fastest level: the sheet is mostly repeated tags, which it still packs about eight to one.
constexpr int kCompression = 1;
// The sheet's XML goes to the zip stream in blocks of about this size.
constexpr qsizetype kFlushAt = 256 * 1024;
// Room for one cell's tags and reference besides its text.
constexpr qsizetype kCellTags = 96;

// The fixed XML pieces are joined at compile time by string-literal concatenation.
#define XML_HEAD "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
#define MAIN_NS "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
#define REL_NS "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
#define PACKAGE_REL_NS "http://schemas.openxmlformats.org/package/2006/relationships"
#define OFFICE_TYPE "application/vnd.openxmlformats-officedocument.spreadsheetml."

// Each part written whole in open is listed here with its content type, along with the sheet part
// that is streamed.
const char kContentTypes[] =
    XML_HEAD "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
             "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" OFFICE_TYPE "sheet.main+xml\"/>"
             "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"" OFFICE_TYPE "worksheet+xml\"/>"
             "<Override PartName=\"/xl/styles.xml\" ContentType=\"" OFFICE_TYPE "styles+xml\"/>"
             "</Types>";

const char kPackageRels[] =
    XML_HEAD "<Relationships xmlns=\"" PACKAGE_REL_NS "\">"
             "<Relationship Id=\"rId1\" Type=\"" REL_NS "/officeDocument\" Target=\"xl/workbook.xml\"/>"
             "</Relationships>";

const char kWorkbook[] = XML_HEAD "<workbook xmlns=\"" MAIN_NS "\" xmlns:r=\"" REL_NS "\">"
                                  "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                  "</workbook>";

const char kWorkbookRels[] =
    XML_HEAD "<Relationships xmlns=\"" PACKAGE_REL_NS "\">"
             "<Relationship Id=\"rId1\" Type=\"" REL_NS "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
             "<Relationship Id=\"rId2\" Type=\"" REL_NS "/styles\" Target=\"styles.xml\"/>"
             "</Relationships>";

// Cell formats by Style: 0 general, 1 text ("@"), 2 date and time.
const char kStyles[] =
    XML_HEAD "<styleSheet xmlns=\"" MAIN_NS "\">"
             "<numFmts count=\"2\"><numFmt numFmtId=\"164\" formatCode=\"@\"/>"
             "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm:ss\"/></numFmts>"
             "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family val=\"2\"/></font></fonts>"
             "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
             "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
             "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
             "<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
             "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
             "<xf numFmtId=\"165\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
             "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
             "</styleSheet>";

const char kSheetHead[] = XML_HEAD "<worksheet xmlns=\"" MAIN_NS "\" xmlns:r=\"" REL_NS "\">"
                                   "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>"
                                   "<sheetFormatPr defaultRowHeight=\"15\"/>";

// Closes the sheetData element that open starts.
const char kSheetTail[] = "</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
                          "header=\"0.3\" footer=\"0.3\"/></worksheet>";

// The width a column gets when none is asked for, in characters.
constexpr double kDefaultWidth = 8.43;

// Returns an index into kStyles' cellXfs, with 0 for General.
int styleIndex(WorkbookWriter::Style style)
{
    switch (style) {
    case WorkbookWriter::Style::Text:
        return 1;
    case WorkbookWriter::Style::DateTime:
        return 2;
    case WorkbookWriter::Style::General:
        break;
    }
    return 0;
}

// Produces the shortest text that reads back as the same double; 32 bytes hold any double's
// shortest form.
QByteArray numberText(double value)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return QByteArray(text, end - text);
}

// Only these four characters count as white space for keeping leading or trailing spaces.
bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

}  // namespace

double WorkbookWriter::storedWidth(double characters)
{
    // Spreadsheets keep widths in characters of the default font's widest digit (7 pixels) plus
    // 5 pixels of padding, in steps of 1/256.
    constexpr double digit = 7, padding = 5;
    // With 10 characters: 70 + 5 = 75 pixels, then 75 / 7 * 256 = 2742.86, floored to 2742, stored
    // as 10.7109375. With 0.5 characters: floor(6.5) = 6 pixels, stored as 219 / 256.
    const double pixels = characters < 1 ? std::floor(characters * (digit + padding) + 0.5)
                                         : std::floor(characters * digit + 0.5) + padding;
    return std::floor(pixels / digit * 256.0) / 256.0;
}

// Writes the fixed parts whole, then opens the sheet part for streaming. Any zip failure keeps the
// zip's error and returns false. It must run before any row, since it also builds the per-column
// cell heads the cells use.
bool WorkbookWriter::open(const QString& path, const QVector<Column>& columns)
{
    m_columns = columns;
    if (!m_zip.open(path, kCompression) || !m_zip.add("[Content_Types].xml", QByteArray(kContentTypes)) ||
        !m_zip.add("_rels/.rels", QByteArray(kPackageRels)) || !m_zip.add("xl/workbook.xml", QByteArray(kWorkbook)) ||
        !m_zip.add("xl/_rels/workbook.xml.rels", QByteArray(kWorkbookRels)) ||
        !m_zip.add("xl/styles.xml", QByteArray(kStyles)) || !m_zip.beginPart("xl/worksheets/sheet1.xml")) {
        m_error = m_zip.error();
        return false;
    }
    // Twice the flush size, so a block may pass kFlushAt before endRow sends it.
    m_buffer.resize(kFlushAt * 2);
    m_used = 0;
    put(kSheetHead);
    if (!columns.isEmpty()) {
        QByteArray cols("<cols>");
        for (int c = 0; c < columns.size(); ++c) {
            const QByteArray index = QByteArray::number(c + 1);
            const double width = columns[c].width > 0 ? columns[c].width : kDefaultWidth;
            // One col element per column, with min equal to max.
            cols += "<col min=\"" + index + "\" max=\"" + index + "\" width=\"" + numberText(storedWidth(width)) + '"';
            if (columns[c].style != Style::General)
                cols += " style=\"" + QByteArray::number(styleIndex(columns[c].style)) + '"';
            // A width of 0 or less falls back to the default and gets no customWidth flag.
            if (width != kDefaultWidth)
                cols += " customWidth=\"1\"";
            cols += "/>";
        }
        cols += "</cols>";
        put(cols.constData(), cols.size());
    }
    put("<sheetData>");
    m_cellHead.clear();
    m_cellTail.clear();
    // Built once per column, so a cell is just head, row digits, tail. Column 3 in Text style
    // gives `<c r="C`, then `12`, then `" s="1"`.
    for (int c = 0; c < columns.size(); ++c) {
        m_cellHead.append("<c r=\"" + columnName(c + 1).toLatin1());
        const int style = styleIndex(columns[c].style);
        m_cellTail.append(style ? "\" s=\"" + QByteArray::number(style) + '"' : QByteArray("\""));
    }
    return true;
}

void WorkbookWriter::put(const char* text, qsizetype size)
{
    reserve(size);
    std::memcpy(m_buffer.data() + m_used, text, size_t(size));
    m_used += size;
}

// Flushes when the piece would not fit, then grows the buffer if one piece is larger than it.
// Afterwards m_used + bytes always fits, which text and number rely on when writing through raw
// pointers.
void WorkbookWriter::reserve(qsizetype bytes)
{
    if (m_used + bytes <= qsizetype(m_buffer.size()))
        return;
    flush();
    if (bytes > qsizetype(m_buffer.size()))
        m_buffer.resize(size_t(bytes));
}

bool WorkbookWriter::flush()
{
    // After the first failed write nothing more is sent, but the buffer still empties, so later
    // puts keep working. The first error is kept.
    if (m_used > 0 && !m_failed && !m_zip.write(m_buffer.data(), m_used)) {
        m_failed = true;
        m_error = m_zip.error();
    }
    m_used = 0;
    return !m_failed;
}

void WorkbookWriter::beginRow(qint64 row)
{
    // The row number is turned into digits once and reused in the row tag and every cell
    // reference.
    m_rowDigitCount = int(std::to_chars(m_rowDigits, m_rowDigits + sizeof m_rowDigits, row).ptr - m_rowDigits);
    m_rowOpen = false;
}

// Rows without cells are left out, as spreadsheets write them.
void WorkbookWriter::cellStart(int column)
{
    // The row element opens only with its first cell.
    if (!m_rowOpen) {
        put("<row r=\"");
        put(m_rowDigits, m_rowDigitCount);
        put("\">");
        m_rowOpen = true;
    }
    const QByteArray& head = m_cellHead[column];
    const QByteArray& tail = m_cellTail[column];
    put(head.constData(), head.size());
    put(m_rowDigits, m_rowDigitCount);
    put(tail.constData(), tail.size());
}

bool WorkbookWriter::text(int column, QStringView text)
{
    // Over-long text writes nothing and returns false.
    if (text.size() > kMaxCellText)
        return false;
    const qsizetype n = text.size();
    // Whole cell in one go: at most five bytes ("&amp;") for every code unit.
    reserve(n * 5 + kCellTags + m_rowDigitCount * 2 + 64);
    cellStart(column);
    // Leading or trailing white space survives only when the text says so.
    if (n > 0 && (isSpace(text.front()) || isSpace(text.back())))
        put(" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        put(" t=\"inlineStr\"><is><t>");
    // The characters go straight into the reserved buffer; m_used catches up after the loop.
    char* out = m_buffer.data() + m_used;
    auto entity = [&out](std::string_view name) {
        std::memcpy(out, name.data(), name.size());
        out += name.size();
    };
    const char16_t* in = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = in[i];
        if (c < 0x80) {
            switch (c) {
            case u'&':
                entity("&amp;");
                break;
            case u'<':
                entity("&lt;");
                break;
            case u'>':
                entity("&gt;");
                break;
            case u'\r':
                // A bare carriage return would be read back as a line feed.
                entity("&#13;");
                break;
            default:
                // XML carries no other control characters.
                if (c >= 0x20 || c == u'\t' || c == u'\n')
                    *out++ = char(c);
            }
            continue;
        }
        // A valid pair becomes one four-byte UTF-8 sequence.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            c = QChar::surrogateToUcs4(char16_t(c), in[++i]);
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate is written as U+FFFD.
            c = 0xFFFD;  // half a pair
        } else if (c == 0xFFFE || c == 0xFFFF) {
            continue;  // no characters in XML
        }
        // Hand-written UTF-8: U+00E9 becomes C3 A9.
        if (c < 0x800) {
            *out++ = char(0xC0 | (c >> 6));
            *out++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        } else {
            *out++ = char(0xF0 | (c >> 18));
            *out++ = char(0x80 | ((c >> 12) & 0x3F));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
    }
    m_used = out - m_buffer.data();
    put("</t></is></c>");
    return true;
}

void WorkbookWriter::number(int column, double value)
{
    reserve(kCellTags + m_rowDigitCount * 2 + 64);
    cellStart(column);
    put("><v>");
    char* out = m_buffer.data() + m_used;
    // The shortest text that reads back as the same double.
    m_used = std::to_chars(out, out + 32, std::isfinite(value) ? value : 0.0).ptr - m_buffer.data();
    put("</v></c>");
}

bool WorkbookWriter::endRow()
{
    if (m_rowOpen) {
        put("</row>");
        m_rowOpen = false;
    }
    // The zip gets blocks of at least kFlushAt bytes, sent only between rows.
    if (m_used >= kFlushAt)
        flush();
    // False once any write has failed, including an earlier one.
    return !m_failed;
}

bool WorkbookWriter::close()
{
    // A row still open is closed before the tail, keeping the XML nested.
    if (m_rowOpen)
        endRow();
    put(kSheetTail);
    // Everything buffered must reach the sheet part before endPart closes it.
    if (!flush())
        return false;
    if (!m_zip.endPart() || !m_zip.close()) {
        m_error = m_zip.error();
        return false;
    }
    return true;
}

}  // namespace sheets
