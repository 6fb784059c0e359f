// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRectF>
#include <QString>

// A report template: one page format and a few bands of objects placed in millimetres. Plain values,
// copied freely; the designer edits a copy and the engine reads one.
namespace report {

struct PageFormat {
    double width = 210;  // mm
    double height = 297;
    double left = 10;
    double top = 10;
    double right = 10;
    double bottom = 10;

    double printableWidth() const { return width - left - right; }
    double printableHeight() const { return height - top - bottom; }
    bool operator==(const PageFormat&) const = default;
};

enum class BandKind { ReportTitle, PageHeader, MasterData, PageFooter };

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// Frame lines of a text object, as bits.
enum FrameLine { FrameLeft = 1, FrameTop = 2, FrameRight = 4, FrameBottom = 8, FrameAll = 15 };

struct FontSpec {
    QString family = QStringLiteral("Arial");
    double size = 10;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class ObjectKind { Text, Line };

// A text box or a line. A line runs from the rect's top-left to its bottom-right corner (a width or
// height of 0 makes it straight). Positions are relative to the band's top-left corner.
struct ReportObject {
    ObjectKind kind = ObjectKind::Text;
    QString name;
    QRectF rect;  // mm
    QString text;
    FontSpec font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    int frame = 0;           // FrameLine bits
    double lineWidth = 0.2;  // mm, for frames and lines
    bool operator==(const ReportObject&) const = default;
};

struct ReportBand {
    BandKind kind = BandKind::MasterData;
    QString name;
    double height = 6;  // mm
    QString dataSet;    // master data only
    QList<ReportObject> objects;
    bool operator==(const ReportBand&) const = default;
};

// A variable's value is an expression, usually a quoted text ('...').
struct ReportVariable {
    QString name;
    QString value;
    bool operator==(const ReportVariable&) const = default;
};

struct ReportTemplate {
    PageFormat page;
    QList<ReportBand> bands;
    QList<ReportVariable> variables;

    // The first band of a kind, or null.
    const ReportBand* band(BandKind kind) const;
    ReportBand* band(BandKind kind);
    const ReportVariable* variable(const QString& name) const;
    // Sets a variable's expression, adding the variable when missing.
    void setVariable(const QString& name, const QString& value);
    // Every object name in use, for making a new unique one.
    QString uniqueObjectName(const QString& prefix) const;
    bool operator==(const ReportTemplate&) const = default;
};

QString bandKindName(BandKind kind);
bool bandKindFromName(const QString& name, BandKind& kind);

// Bands are laid out from the top of the page in this order.
int bandOrder(BandKind kind);

}  // namespace report
