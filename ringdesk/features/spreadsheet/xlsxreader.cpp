// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/spreadsheet/xlsxreader.h"

#include <QRegularExpression>

namespace sheets {

namespace {

// One cell's text never exceeds what a workbook allows by much; anything longer is a crafted file.
constexpr int kMaxCellText = 32767 * 2;
// The parser keeps a text or tag whole until it ends; a real one is far shorter than this, even
// with every character written as an entity.
constexpr qint64 kMaxTokenBytes = qint64(4) << 20;

// A part's path from a relationship target beside xl/workbook.xml.
QString resolveTarget(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    QStringList parts = QStringLiteral("xl").split(u'/');
    for (const QString& p : target.split(u'/')) {
        if (p == QLatin1String(".."))
            parts.isEmpty() ? void() : parts.removeLast();
        else if (p != QLatin1String(".") && !p.isEmpty())
            parts << p;
    }
    return parts.join(u'/');
}

bool isDateFormatCode(QString code)
{
    // Quoted text, escaped characters and bracketed colours or conditions are not part of the pattern.
    code.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]")));
    if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : code) {
        const QChar l = c.toLower();
        if (l == u'y' || l == u'm' || l == u'd' || l == u'h' || l == u's')
            return true;
    }
    return false;
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

}  // namespace

bool XlsxReader::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = message;
    m_ended = true;
    return false;
}

bool XlsxReader::open(const QString& path)
{
    if (!m_zip.open(path))
        return fail(m_zip.error());
    QString sheetPath, stringsPath, stylesPath;
    if (!readWorkbook(sheetPath, stringsPath, stylesPath))
        return false;
    if (!stringsPath.isEmpty() && m_zip.contains(stringsPath) && !readSharedStrings(stringsPath))
        return false;
    if (!stylesPath.isEmpty() && m_zip.contains(stylesPath) && !readStyles(stylesPath))
        return false;
    if (!m_zip.openPart(sheetPath, m_sheetLimit))
        return fail(m_zip.error());
    return true;
}

bool XlsxReader::readWorkbook(QString& sheetPath, QString& stringsPath, QString& stylesPath)
{
    QByteArray data;
    if (!m_zip.read(QStringLiteral("xl/workbook.xml"), kSmallPartLimit, data))
        return fail(m_zip.contains(QStringLiteral("xl/workbook.xml"))
                        ? m_zip.error()
                        : QStringLiteral("the zip file holds no workbook"));
    QString sheetId;
    {
        QXmlStreamReader xml(data);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("workbookPr")) {
                const QStringView v = xml.attributes().value(QLatin1String("date1904"));
                m_date1904 = v == QLatin1String("1") || v == QLatin1String("true");
            } else if (xml.name() == QLatin1String("sheet") && sheetId.isEmpty()) {
                for (const QXmlStreamAttribute& a : xml.attributes())
                    if (a.name() == QLatin1String("id"))
                        sheetId = a.value().toString();
            }
        }
        if (xml.hasError())
            return fail(QStringLiteral("the workbook part is damaged: %1").arg(xml.errorString()));
    }
    sheetPath = QStringLiteral("xl/worksheets/sheet1.xml");
    stringsPath = QStringLiteral("xl/sharedStrings.xml");
    stylesPath = QStringLiteral("xl/styles.xml");
    QByteArray rels;
    if (m_zip.read(QStringLiteral("xl/_rels/workbook.xml.rels"), kSmallPartLimit, rels)) {
        QXmlStreamReader xml(rels);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship"))
                continue;
            const auto a = xml.attributes();
            const QString target = resolveTarget(a.value(QLatin1String("Target")).toString());
            const QStringView type = a.value(QLatin1String("Type"));
            if (!sheetId.isEmpty() && a.value(QLatin1String("Id")) == sheetId)
                sheetPath = target;
            else if (type.endsWith(QLatin1String("/sharedStrings")))
                stringsPath = target;
            else if (type.endsWith(QLatin1String("/styles")))
                stylesPath = target;
        }
    }
    return true;
}

QXmlStreamReader::TokenType XlsxReader::nextToken(QXmlStreamReader& xml, const QString& part)
{
    QByteArray chunk;
    qint64 fed = 0;
    for (;;) {
        const auto token = xml.readNext();
        if (token != QXmlStreamReader::Invalid || xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return token;
        if (fed > kMaxTokenBytes) {
            fail(QStringLiteral("the %1 holds a text or tag longer than a workbook allows").arg(part));
            return QXmlStreamReader::Invalid;
        }
        if (!m_zip.readChunk(chunk)) {
            fail(m_zip.error());
            return QXmlStreamReader::Invalid;
        }
        if (chunk.isEmpty()) {
            fail(QStringLiteral("the %1 ends early").arg(part));
            return QXmlStreamReader::Invalid;
        }
        fed += chunk.size();
        xml.addData(chunk);
    }
}

bool XlsxReader::readSharedStrings(const QString& path)
{
    // Unpacked as parsed: the part may be hundreds of megabytes.
    if (!m_zip.openPart(path, m_stringsLimit))
        return fail(m_zip.error());
    QXmlStreamReader xml;
    QString current;
    bool inItem = false, inText = false;
    int phonetic = 0;
    for (;;) {
        switch (nextToken(xml, QStringLiteral("shared strings part"))) {
        case QXmlStreamReader::Invalid:
            m_zip.closePart();
            return fail(QStringLiteral("the shared strings are damaged: %1").arg(xml.errorString()));
        case QXmlStreamReader::EndDocument:
            m_zip.closePart();
            return true;
        case QXmlStreamReader::StartElement:
            if (xml.name() == QLatin1String("si")) {
                if (m_strings.size() >= m_stringCountLimit)
                    return fail(QStringLiteral("the workbook holds more than %1 shared strings").arg(m_stringCountLimit));
                inItem = true;
                current.clear();
            } else if (xml.name() == QLatin1String("rPh")) {
                ++phonetic;
            } else if (xml.name() == QLatin1String("t") && inItem && phonetic == 0) {
                inText = true;
            }
            break;
        case QXmlStreamReader::Characters:
            if (inText)
                current += xml.text();
            if (current.size() > kMaxCellText)
                return fail(QStringLiteral("the shared string %1 holds more text than a workbook allows")
                                .arg(m_strings.size()));
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == QLatin1String("si")) {
                m_strings << current;
                inItem = false;
            } else if (xml.name() == QLatin1String("rPh")) {
                --phonetic;
            } else if (xml.name() == QLatin1String("t")) {
                inText = false;
            }
            break;
        default:
            break;
        }
    }
}

bool XlsxReader::readStyles(const QString& path)
{
    QByteArray data;
    if (!m_zip.read(path, kSmallPartLimit, data))
        return fail(m_zip.error());
    QXmlStreamReader xml(data);
    QHash<int, bool> customDates;
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            customDates.insert(a.value(QLatin1String("numFmtId")).toInt(),
                               isDateFormatCode(a.value(QLatin1String("formatCode")).toString()));
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (xml.name() == QLatin1String("xf") && inCellXfs) {
            const int id = a.value(QLatin1String("numFmtId")).toInt();
            m_dateStyles << (customDates.contains(id) ? customDates.value(id) : isBuiltInDateFormat(id));
        }
    }
    if (xml.hasError())
        return fail(QStringLiteral("the styles are damaged: %1").arg(xml.errorString()));
    return true;
}

void XlsxReader::finishCell()
{
    if (m_column < 1)
        return;
    Cell cell;
    const QString v = m_value.trimmed();
    if (m_type == QLatin1String("s")) {
        bool ok = false;
        const int index = v.toInt(&ok);
        if (ok && index >= 0 && index < m_strings.size())
            cell = Cell::fromText(m_strings[index]);
        else if (m_hasValue)
            cell.problem = QStringLiteral("refers to a missing shared string");
    } else if (m_type == QLatin1String("inlineStr")) {
        cell = Cell::fromText(m_inline);
    } else if (m_type == QLatin1String("str")) {
        if (m_hasValue)
            cell = Cell::fromText(m_value);
    } else if (m_type == QLatin1String("b")) {
        if (m_hasValue)
            cell = Cell::fromBoolean(v == QLatin1String("1") || v == QLatin1String("true"));
    } else if (m_type == QLatin1String("e")) {
        cell.problem = QStringLiteral("holds the error value %1").arg(v);
    } else if (m_type == QLatin1String("d")) {
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        if (dt.isValid())
            cell = Cell::fromDateTime(dt);
        else if (!v.isEmpty())
            cell.problem = QStringLiteral("holds the date \"%1\" that cannot be read").arg(v);
    } else if (!v.isEmpty()) {
        bool ok = false;
        const double number = v.toDouble(&ok);
        if (!ok) {
            cell.problem = QStringLiteral("holds \"%1\", which is not a number").arg(v);
        } else if (m_style >= 0 && m_style < m_dateStyles.size() && m_dateStyles[m_style]) {
            const QDateTime dt = dateTimeFromSerial(number, m_date1904);
            if (dt.isValid())
                cell = Cell::fromDateTime(dt);
            else
                cell = Cell::fromNumber(number);
        } else {
            cell = Cell::fromNumber(number);
        }
    }
    if (cell.type == Cell::Type::Empty && cell.problem.isEmpty() && m_hasFormula && !m_hasValue)
        cell.problem = QStringLiteral("holds a formula that was never calculated");
    if (cell.type == Cell::Type::Empty && cell.problem.isEmpty())
        return;
    m_rowText += cell.text.size();
    if (m_row.cells.size() < m_column)
        m_row.cells.resize(m_column);
    m_row.cells[m_column - 1] = cell;
}

bool XlsxReader::next(SheetRow& row)
{
    if (m_ended)
        return false;
    for (;;) {
        const auto token = nextToken(m_xml, QStringLiteral("sheet"));
        if (token == QXmlStreamReader::Invalid)
            return fail(QStringLiteral("the sheet is damaged: %1").arg(m_xml.errorString()));
        if (token == QXmlStreamReader::EndDocument) {
            m_ended = true;
            return false;
        }
        const QStringView name = m_xml.name();
        if (token == QXmlStreamReader::StartElement) {
            // Attributes are copied out of the parser: only rows and cells need theirs.
            if (name == QLatin1String("row")) {
                const auto a = m_xml.attributes();
                const QStringView r = a.value(QLatin1String("r"));
                const int number = r.isEmpty() ? m_lastRow + 1 : r.toInt();
                if (number < 1 || number > kMaxSheetRows)
                    return fail(QStringLiteral("the sheet has a row numbered %1").arg(r.toString()));
                if (number <= m_lastRow)
                    return fail(QStringLiteral("the rows of the sheet are out of order at row %1").arg(number));
                m_lastRow = number;
                m_row = SheetRow{number, {}};
                m_inRow = true;
                m_column = 0;
                m_rowText = 0;
            } else if (name == QLatin1String("c") && m_inRow) {
                const auto a = m_xml.attributes();
                const QStringView r = a.value(QLatin1String("r"));
                const int column = r.isEmpty() ? m_column + 1 : columnOfReference(r);
                if (column < 1 || column > kMaxSheetColumns)
                    return fail(QStringLiteral("the sheet has a cell named %1").arg(r.toString()));
                m_column = column;
                m_type = a.value(QLatin1String("t")).toString();
                m_style = a.value(QLatin1String("s")).toInt();
                m_hasFormula = m_hasValue = false;
                m_value.clear();
                m_inline.clear();
                m_text = Text::None;
            } else if (name == QLatin1String("v")) {
                m_text = Text::Value;
            } else if (name == QLatin1String("f")) {
                m_hasFormula = true;
            } else if (name == QLatin1String("rPh")) {
                m_text = Text::Phonetic;
            } else if (name == QLatin1String("t") && m_text != Text::Phonetic && m_type == QLatin1String("inlineStr")) {
                m_text = Text::Inline;
            }
        } else if (token == QXmlStreamReader::Characters) {
            if (m_text == Text::Value)
                m_value += m_xml.text();
            else if (m_text == Text::Inline)
                m_inline += m_xml.text();
            if (m_value.size() > kMaxCellText || m_inline.size() > kMaxCellText)
                return fail(QStringLiteral("the cell %1%2 holds more text than a workbook allows")
                                .arg(columnName(m_column))
                                .arg(m_lastRow));
        } else if (token == QXmlStreamReader::EndElement) {
            if (name == QLatin1String("v")) {
                m_text = Text::None;
                m_hasValue = true;
            } else if (name == QLatin1String("t") || name == QLatin1String("rPh")) {
                m_text = Text::None;
            } else if (name == QLatin1String("c") && m_inRow) {
                finishCell();
                if (m_rowText > kMaxRowText)
                    return fail(QStringLiteral("the row %1 holds more than %2 characters of text (at cell %3)")
                                    .arg(m_lastRow)
                                    .arg(kMaxRowText)
                                    .arg(columnName(m_column) + QString::number(m_lastRow)));
            } else if (name == QLatin1String("row") && m_inRow) {
                m_inRow = false;
                row = m_row;
                return true;
            } else if (name == QLatin1String("sheetData")) {
                m_ended = true;
                return false;
            }
        }
    }
}

}  // namespace sheets
