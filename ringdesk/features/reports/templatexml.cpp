// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/templatexml.h"

#include "common/tranlang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace report {

namespace {

// Written as the version attribute of every saved file; a file is read only when its version is
// between 1 and this value.
const QLatin1String kRoot("ringreport");
constexpr int kVersion = 1;
// What a receipt or a list needs, with room to spare; beyond it a template only costs memory and time.
constexpr int kMaxObjects = 10000;  // bands and their objects
constexpr int kMaxVariables = 1000;

// Ten significant digits in 'g' form, so 1/3 is written as "0.3333333333" and 12.5 as "12.5", with
// no trailing zeros.
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// Each name's index is the enum value it stands for: choice() returns E(i) for the name at index
// i, and writeTemplate indexes these arrays with int(value). The enum order and these arrays must
// therefore stay in step.
const char* const kHAlign[] = {"left", "center", "right"};
const char* const kVAlign[] = {"top", "center", "bottom"};
// Index i is frame bit 1 << i: left 1, top 2, right 4, bottom 8.
const char* const kFrame[] = {"left", "top", "right", "bottom"};

QString tooLarge()
{
    // The byte limit shifted right by 20 gives whole MB, so 10 << 20 bytes is shown as 10.
    return TranFormat(QStringLiteral("ReportTooLarge"), QStringLiteral("模板超过 %s MB"),
                      {QString::number(kMaxTemplateBytes >> 20)});
}

class Reader {
public:
    // Emptiness and size are taken from the raw bytes before any parsing, so read() can turn away
    // blank or oversized data without tokenizing it.
    explicit Reader(const QByteArray& xml) : m_xml(xml), m_empty(xml.trimmed().isEmpty()), m_size(xml.size())
    {
    }

    TemplateReadResult read()
    {
        TemplateReadResult result;
        // The cheap checks come first: blank data, then size, and only then the XML parse.
        if (m_empty) {
            result.error = TranText(QStringLiteral("ReportFileEmpty"), QStringLiteral("文件是空的"));
            return result;
        }
        if (m_size > kMaxTemplateBytes) {
            result.error = tooLarge();
            return result;
        }
        if (!readRoot()) {
            // If reading stopped at a document type, that is the reason given. Otherwise a parser
            // error is reported with its line and column. With neither, the data held no element
            // at all, which counts as empty.
            result.error = m_dtd     ? TranText(QStringLiteral("ReportDtdRefused"),
                                                QStringLiteral("模板不能含有文档类型定义（<!DOCTYPE>）"))
                           : m_xml.hasError()
                               ? xmlError()
                               : TranText(QStringLiteral("ReportFileEmpty"), QStringLiteral("文件是空的"));
            return result;
        }
        if (m_xml.name() != kRoot) {
            result.error =
                TranFormat(QStringLiteral("ReportWrongRoot"), QStringLiteral("根元素是 <%s>，不是 <%s>"),
                           {m_xml.name().toString(), kRoot});
            return result;
        }
        bool okVersion = false;
        // A missing version gives an empty text that fails toInt, so it is reported as an
        // unsupported version with an empty value.
        const int version = m_xml.attributes().value(QLatin1String("version")).toInt(&okVersion);
        if (!okVersion || version < 1 || version > kVersion) {
            result.error =
                TranFormat(QStringLiteral("ReportBadVersion"), QStringLiteral("不支持的模板版本“%s”"),
                           {m_xml.attributes().value(QLatin1String("version")).toString()});
            return result;
        }
        // The result's bands are only the ones found in the file, never those of a
        // default-constructed template.
        result.report.bands.clear();
        // Reads the root's children one after another. The loop stops at the root's end tag or at
        // the first recorded error.
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("page"))
                readPage(result.report.page);
            else if (name == QLatin1String("variable"))
                readVariable(result.report);
            else if (name == QLatin1String("band"))
                readBand(result.report);
            else
                m_xml.skipCurrentElement();  // newer additions are ignored
        }
        // Reading to the end finds a truncated file even when the last element was complete.
        while (m_error.isEmpty() && !m_xml.atEnd())
            m_xml.readNext();
        // A parser error counts only when no earlier message was recorded, so the message shown is
        // always the first failure.
        if (m_error.isEmpty() && m_xml.hasError())
            m_error = xmlError();
        if (!m_error.isEmpty()) {
            result.error = m_error;
            return result;
        }
        result.ok = true;
        return result;
    }

private:
    // Up to the root element. A document type is refused: its entities could expand a small file
    // into gigabytes, and templates have no use for one.
    bool readRoot()
    {
        // Comments and the XML declaration before the root are passed over. The first start
        // element ends the search, leaving the reader positioned on the root.
        while (!m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement)
                return true;
            if (token == QXmlStreamReader::DTD) {
                m_dtd = true;
                // The refusal happens as soon as the document type token is seen, before any
                // entity in it can be used.
                return false;
            }
        }
        // The data ended without any element. read() then reports the parser's error if it has
        // one, or else calls the file empty.
        return false;
    }

    // Counts one more band or object; false (with the error) past the limit.
    bool count()
    {
        // One counter is shared by bands and their objects and is raised before the test. The
        // 10,001st band or object fails.
        if (++m_objects <= kMaxObjects)
            return true;
        fail(TranFormat(QStringLiteral("ReportTooManyObjects"), QStringLiteral("模板的栏和对象超过 %s 个"),
                        {QString::number(kMaxObjects)}));
        return false;
    }

    QString xmlError() const
    {
        return TranFormat(QStringLiteral("ReportXmlError"), QStringLiteral("%s（第 %s 行，第 %s 列）"),
                          {m_xml.errorString(), QString::number(m_xml.lineNumber()),
                           QString::number(m_xml.columnNumber())});
    }

    void fail(const QString& what)
    {
        // Only the first failure is kept. The line is the reader's position when the failure is
        // found, which is inside the element at fault.
        if (m_error.isEmpty())
            m_error = TranFormat(QStringLiteral("ReportAtLine"), QStringLiteral("%s（第 %s 行）"),
                                 {what, QString::number(m_xml.lineNumber())});
    }

    // An absent or empty attribute gives the default. A value that is not a finite number in [min,
    // max] records an error and also returns the default, so the caller always gets a usable
    // number while the read as a whole fails.
    double number(const char* attribute, double def, double min = -1e6, double max = 1e6)
    {
        const auto text = m_xml.attributes().value(QLatin1String(attribute));
        if (text.isEmpty())
            return def;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v) || v < min || v > max) {
            fail(badAttribute(QLatin1String(attribute), text.toString()));
            return def;
        }
        return v;
    }

    QString badAttribute(const QString& attribute, const QString& value) const
    {
        return TranFormat(QStringLiteral("ReportBadAttribute"), QStringLiteral("<%s> 的 %s 值“%s”无效"),
                          {m_xml.name().toString(), attribute, value});
    }

    QString text(const char* attribute) const
    {
        return m_xml.attributes().value(QLatin1String(attribute)).toString();
    }

    // Matching is exact and case-sensitive. An unknown name records an error and returns the
    // default.
    template <typename E, size_t N> E choice(const char* attribute, const char* const (&names)[N], E def)
    {
        const QString value = text(attribute);
        if (value.isEmpty())
            return def;
        for (size_t i = 0; i < N; ++i)
            if (value == QLatin1String(names[i]))
                return E(i);
        fail(badAttribute(QLatin1String(attribute), value));
        return def;
    }

    void readPage(PageFormat& page)
    {
        // Each default is the page's current value, so an attribute that is missing leaves that
        // field as it was.
        page.width = number("width", page.width, 10, 5000);
        page.height = number("height", page.height, 10, 5000);
        page.left = number("left", page.left, 0, 1000);
        page.top = number("top", page.top, 0, 1000);
        page.right = number("right", page.right, 0, 1000);
        page.bottom = number("bottom", page.bottom, 0, 1000);
        // Checked only after all six values are read, so margins that together cover the page fail
        // even when each one is within its range.
        if (page.printableWidth() <= 0 || page.printableHeight() <= 0)
            fail(TranText(QStringLiteral("ReportNoRoom"), QStringLiteral("页边距占满了页面")));
        // Anything inside <page> is skipped.
        m_xml.skipCurrentElement();
    }

    void readVariable(ReportTemplate& report)
    {
        const QString name = text("name");
        if (name.isEmpty()) {
            fail(TranText(QStringLiteral("ReportVariableNoName"), QStringLiteral("变量没有名称")));
        } else {
            // By hash: a later variable of the same name (in any case) replaces the value.
            const QString key = name.toCaseFolded();
            // Duplicates keep the first spelling and position and take the later value. The
            // variable limit applies only to names not seen before, so a repeated name never
            // counts toward it.
            const auto found = m_variables.constFind(key);
            if (found != m_variables.cend()) {
                report.variables[*found].value = text("value");
            } else if (report.variables.size() >= kMaxVariables) {
                fail(TranFormat(QStringLiteral("ReportTooManyVariables"), QStringLiteral("模板的变量超过 %s 个"),
                                {QString::number(kMaxVariables)}));
            } else {
                // The hash stores the index the new entry will have, which is the list's size
                // before the append.
                m_variables.insert(key, report.variables.size());
                report.variables.append({name, text("value")});
            }
        }
        m_xml.skipCurrentElement();
    }

    void readBand(ReportTemplate& report)
    {
        if (!count())
            return;
        ReportBand band;
        if (!bandKindFromName(text("kind"), band.kind)) {
            fail(TranFormat(QStringLiteral("ReportUnknownBand"), QStringLiteral("未知的栏类型“%s”"),
                            {text("kind")}));
            // The element is not skipped here. The recorded error stops every enclosing loop, so
            // the reader's position no longer matters.
            return;
        }
        band.name = text("name");
        band.height = number("height", band.height, 0, 5000);
        band.dataSet = text("dataset");
        while (m_error.isEmpty() && m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("text"))
                readObject(band, ObjectKind::Text);
            else if (m_xml.name() == QLatin1String("line"))
                readObject(band, ObjectKind::Line);
            else
                m_xml.skipCurrentElement();
        }
        // A band is appended even after a child fails. That does no harm, because read() returns
        // !ok whenever an error was recorded.
        report.bands.append(band);
    }

    void readObject(ReportBand& band, ObjectKind kind)
    {
        if (!count())
            return;
        ReportObject o;
        o.kind = kind;
        o.name = text("name");
        // Position defaults to 0 within ±1e6. Width and height also default to 0 and must not be
        // negative.
        o.rect = QRectF(number("left", 0), number("top", 0), number("width", 0, 0), number("height", 0, 0));
        o.lineWidth = number("linewidth", o.lineWidth, 0, 50);
        if (kind == ObjectKind::Text) {
            o.font.family =
                m_xml.attributes().hasAttribute(QLatin1String("font")) ? text("font") : o.font.family;
            o.font.size = number("size", o.font.size, 1, 500);
            // Only the exact text "1" turns a style on. Any other value, or none, means off, and
            // no error is recorded.
            o.font.bold = text("bold") == QLatin1String("1");
            o.font.italic = text("italic") == QLatin1String("1");
            o.font.underline = text("underline") == QLatin1String("1");
            o.hAlign = choice("halign", kHAlign, HAlign::Left);
            o.vAlign = choice("valign", kVAlign, VAlign::Center);
            // Frame names are separated by spaces, for example "top bottom", which gives 2 | 8 =
            // 10. A repeated name sets the same bit again, and an unknown name records an error.
            const QStringList lines = text("frame").split(u' ', Qt::SkipEmptyParts);
            for (const QString& line : lines) {
                int bit = -1;
                for (int i = 0; i < 4; ++i)
                    if (line == QLatin1String(kFrame[i]))
                        bit = i;
                if (bit < 0)
                    fail(TranFormat(QStringLiteral("ReportUnknownFrame"), QStringLiteral("未知的边框“%s”"),
                                    {line}));
                else
                    o.frame |= 1 << bit;
            }
            // The element's text becomes the object's text. Child elements inside it are dropped,
            // and the call leaves the reader after the end tag.
            o.text = m_xml.readElementText(QXmlStreamReader::SkipChildElements);
        } else {
            // Line objects have no content, so anything inside one is skipped.
            m_xml.skipCurrentElement();
        }
        band.objects.append(o);
    }

    QXmlStreamReader m_xml;
    bool m_empty;
    qsizetype m_size;
    bool m_dtd = false;
    int m_objects = 0;
    // Exists only while one file is being read, so duplicates are joined within that file only.
    QHash<QString, qsizetype> m_variables;  // index in the template's list, by case-folded name
    QString m_error;
};

}  // namespace

QString cannotWrite(const QString& path, const QString& reason)
{
    // The path is shown with the platform's separators.
    return TranFormat(QStringLiteral("ReportCannotWrite"), QStringLiteral("无法写入 %s：%s"),
                      {QDir::toNativeSeparators(path), reason});
}

TemplateReadResult readTemplate(const QByteArray& xml)
{
    return Reader(xml).read();
}

QByteArray writeTemplate(const ReportTemplate& report)
{
    QByteArray out;
    // The output is UTF-8 XML. writeStartDocument adds the XML declaration.
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("version"), QString::number(kVersion));
    // Attributes written after writeEmptyElement belong to that element until the next element is
    // started.
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(report.page.width));
    w.writeAttribute(QStringLiteral("height"), num(report.page.height));
    w.writeAttribute(QStringLiteral("left"), num(report.page.left));
    w.writeAttribute(QStringLiteral("top"), num(report.page.top));
    w.writeAttribute(QStringLiteral("right"), num(report.page.right));
    w.writeAttribute(QStringLiteral("bottom"), num(report.page.bottom));
    for (const ReportVariable& v : report.variables) {
        w.writeEmptyElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.name);
        w.writeAttribute(QStringLiteral("value"), v.value);
    }
    for (const ReportBand& band : report.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("kind"), bandKindName(band.kind));
        w.writeAttribute(QStringLiteral("name"), band.name);
        w.writeAttribute(QStringLiteral("height"), num(band.height));
        // An empty data set is left out. The reader then gets an empty string from the missing
        // attribute, which is the same value.
        if (!band.dataSet.isEmpty())
            w.writeAttribute(QStringLiteral("dataset"), band.dataSet);
        for (const ReportObject& o : band.objects) {
            // Every kind other than Text is written as <line>.
            w.writeStartElement(o.kind == ObjectKind::Text ? QStringLiteral("text") : QStringLiteral("line"));
            w.writeAttribute(QStringLiteral("name"), o.name);
            w.writeAttribute(QStringLiteral("left"), num(o.rect.left()));
            w.writeAttribute(QStringLiteral("top"), num(o.rect.top()));
            w.writeAttribute(QStringLiteral("width"), num(o.rect.width()));
            w.writeAttribute(QStringLiteral("height"), num(o.rect.height()));
            w.writeAttribute(QStringLiteral("linewidth"), num(o.lineWidth));
            if (o.kind == ObjectKind::Text) {
                w.writeAttribute(QStringLiteral("font"), o.font.family);
                w.writeAttribute(QStringLiteral("size"), num(o.font.size));
                // Style flags are written only when set. A missing flag reads back as off, so the
                // file round-trips.
                if (o.font.bold)
                    w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
                if (o.font.italic)
                    w.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
                if (o.font.underline)
                    w.writeAttribute(QStringLiteral("underline"), QStringLiteral("1"));
                w.writeAttribute(QStringLiteral("halign"), QLatin1String(kHAlign[int(o.hAlign)]));
                w.writeAttribute(QStringLiteral("valign"), QLatin1String(kVAlign[int(o.vAlign)]));
                QStringList frame;
                for (int i = 0; i < 4; ++i)
                    if (o.frame & (1 << i))
                        frame << QLatin1String(kFrame[i]);
                // A frame of 0 writes no attribute, and the reader leaves the frame at its
                // default.
                if (!frame.isEmpty())
                    w.writeAttribute(QStringLiteral("frame"), frame.join(u' '));
                // The writer escapes the text, so characters such as < and & in an expression
                // survive a save and a reload.
                w.writeCharacters(o.text);
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

TemplateReadResult loadTemplateFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TemplateReadResult result;
        result.error = TranFormat(QStringLiteral("ReportCannotRead"), QStringLiteral("无法读取 %s：%s"),
                                  {QDir::toNativeSeparators(path), file.errorString()});
        return result;
    }
    // readTemplate checks the size as well, for data that does not come from a file. This check
    // runs first, so a huge file is never loaded into memory.
    if (file.size() > kMaxTemplateBytes) {  // refused before it is read into memory
        TemplateReadResult result;
        result.error = TranFormat(QStringLiteral("ReportNotATemplate"), QStringLiteral("%s 不是报表模板：%s"),
                                  {QDir::toNativeSeparators(path), tooLarge()});
        return result;
    }
    TemplateReadResult result = readTemplate(file.readAll());
    // Every read failure is wrapped with the file's path. A failure to open keeps its own message.
    if (!result.ok)
        result.error = TranFormat(QStringLiteral("ReportNotATemplate"), QStringLiteral("%s 不是报表模板：%s"),
                                  {QDir::toNativeSeparators(path), result.error});
    return result;
}

bool saveTemplateFile(const ReportTemplate& report, const QString& path, QString* error)
{
    const QFileInfo info(path);
    // An existing folder also succeeds. The path is made absolute so that a bare file name refers
    // to the current folder.
    if (!QDir().mkpath(info.absolutePath())) {
        if (error)
            *error =
                TranFormat(QStringLiteral("ReportCannotCreateFolder"), QStringLiteral("无法创建文件夹 %s"),
                           {QDir::toNativeSeparators(info.absolutePath())});
        return false;
    }
    // QSaveFile writes to a temporary file. The target is replaced only by commit(), so an old
    // template survives any failure before that point.
    QSaveFile file(path);
    // Short-circuit order: open, then write the whole document, then commit. The first step that
    // fails provides the errorString.
    if (!file.open(QIODevice::WriteOnly) || file.write(writeTemplate(report)) < 0 || !file.commit()) {
        if (error)
            *error = cannotWrite(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace report
