// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/templateeditor.h"

#include "ringdesk/features/reports/reportexpression.h"

#include <algorithm>

namespace report {

namespace {
constexpr double kMinSize = 1;  // mm: a box smaller than this cannot be grabbed any more
}

// Starts with an empty undo history, no selection and an unmodified state.
TemplateEditor::TemplateEditor(ReportTemplate layout) : m_layout(std::move(layout)) {}

// Replaces the layout and clears the undo history, the merge key, the selection and the modified
// flag.
void TemplateEditor::reset(const ReportTemplate& layout)
{
    m_layout = layout;
    m_undo.clear();
    m_undoSelection.clear();
    m_lastMergeKey.clear();
    m_selection = {};
    m_modified = false;
}

// Stores the layout and the selection before a change. A repeated non-empty key, such as a stream
// of "move 0 2" calls during one drag, keeps only the first snapshot, so the whole drag undoes in
// one step. Past kUndoSteps the oldest step is dropped from both lists together.
void TemplateEditor::remember(const QString& mergeKey)
{
    m_modified = true;
    if (!mergeKey.isEmpty() && mergeKey == m_lastMergeKey && !m_undo.isEmpty())
        return;
    m_lastMergeKey = mergeKey;
    m_undo.append(m_layout);
    m_undoSelection.append(m_selection);
    if (m_undo.size() > kUndoSteps) {
        m_undo.removeFirst();
        m_undoSelection.removeFirst();
    }
}

// Restores the layout and its selection together. The merge key is cleared, so the next edit
// starts a new step, and the editor still counts as modified.
void TemplateEditor::undo()
{
    if (m_undo.isEmpty())
        return;
    m_layout = m_undo.takeLast();
    m_selection = m_undoSelection.takeLast();
    m_lastMergeKey.clear();
    m_modified = true;
}

int TemplateEditor::bandIndex(BandKind kind) const
{
    for (qsizetype i = 0; i < m_layout.bands.size(); ++i)
        if (m_layout.bands[i].kind == kind)
            return int(i);
    return -1;
}

// Only one band of each kind is allowed; -1 is returned when one exists. The new band goes before
// the first band that comes later in bandOrder: adding MasterData to [PageHeader, PageFooter] puts
// it at index 1.
int TemplateEditor::addBand(BandKind kind)
{
    if (bandIndex(kind) >= 0)
        return -1;
    remember();
    ReportBand band;
    band.kind = kind;
    band.name = bandKindName(kind) + QStringLiteral("1");
    band.height = kind == BandKind::ReportTitle ? 8 : 6;
    qsizetype at = 0;
    while (at < m_layout.bands.size() && bandOrder(m_layout.bands[at].kind) < bandOrder(kind))
        ++at;
    m_layout.bands.insert(at, band);
    m_selection = {};
    return int(at);
}

void TemplateEditor::removeBand(int band)
{
    if (band < 0 || band >= m_layout.bands.size())
        return;
    remember();
    m_layout.bands.removeAt(band);
    m_selection = {};
}

// The height is clamped between 0 and the page's printable height. Repeated changes to the same
// band merge into one undo step.
void TemplateEditor::setBandHeight(int band, double height)
{
    if (band < 0 || band >= m_layout.bands.size())
        return;
    remember(QStringLiteral("height %1").arg(band));
    m_layout.bands[band].height = std::clamp(height, 0.0, m_layout.page.printableHeight());
}

void TemplateEditor::setBandDataSet(int band, const QString& dataSet)
{
    if (band < 0 || band >= m_layout.bands.size())
        return;
    remember(QStringLiteral("dataset %1").arg(band));
    m_layout.bands[band].dataSet = dataSet;
}

// Bands stack from 0 in list order, so the top is the sum of the heights above.
double TemplateEditor::bandTop(int band) const
{
    double y = 0;
    for (int i = 0; i < band && i < m_layout.bands.size(); ++i)
        y += m_layout.bands[i].height;
    return y;
}

// Each band covers a half-open range. With heights 8 and 6, y = 8 falls in band 1, and y = 14
// falls in no band.
int TemplateEditor::bandAt(double y) const
{
    double top = 0;
    for (qsizetype i = 0; i < m_layout.bands.size(); ++i) {
        const double h = m_layout.bands[i].height;
        if (y >= top && y < top + h)
            return int(i);
        top += h;
    }
    return -1;
}

// Returns null for any reference that is out of range, which is why the editing methods use it to
// check a reference before changing anything.
const ReportObject* TemplateEditor::object(ObjectRef ref) const
{
    if (ref.band < 0 || ref.band >= m_layout.bands.size())
        return nullptr;
    const auto& objects = m_layout.bands[ref.band].objects;
    return ref.object >= 0 && ref.object < objects.size() ? &objects[ref.object] : nullptr;
}

ReportObject* TemplateEditor::mutableObject(ObjectRef ref)
{
    // Non-const access detaches the lists from the undo copies that share them.
    if (!object(ref))
        return nullptr;
    return &m_layout.bands[ref.band].objects[ref.object];
}

// Searches from the last object to the first, so the one painted on top wins. Normalizing makes
// the test work for lines drawn towards the upper left.
ObjectRef TemplateEditor::objectAt(int band, QPointF at) const
{
    if (band < 0 || band >= m_layout.bands.size())
        return {};
    const auto& objects = m_layout.bands[band].objects;
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        // Lines are thin: grab them within a millimetre.
        const QRectF r = objects[i].rect.normalized().adjusted(-1, -1, 1, 1);
        if (r.contains(at))
            return {band, int(i)};
    }
    return {};
}

// A text box is kept at least kMinSize in each direction, while a line may be 0. The box is moved
// left so that its right edge stays within the printable width: with a width of 190, a box 30 wide
// at 180 moves to 160. Only the top is kept from going negative.
void TemplateEditor::clampIntoBand(ReportObject& o) const
{
    const double width = m_layout.page.printableWidth();
    o.rect.setWidth(std::clamp(o.rect.width(), o.kind == ObjectKind::Line ? 0.0 : kMinSize, width));
    o.rect.setHeight(std::clamp(o.rect.height(), o.kind == ObjectKind::Line ? 0.0 : kMinSize,
                                m_layout.page.printableHeight()));
    o.rect.moveLeft(std::clamp(o.rect.left(), 0.0, width - o.rect.width()));
    o.rect.moveTop(std::max(o.rect.top(), 0.0));
}

ObjectRef TemplateEditor::addText(int band, QPointF at, const QString& text)
{
    if (band < 0 || band >= m_layout.bands.size())
        return {};
    remember();
    ReportObject o;
    o.name = m_layout.uniqueObjectName(QStringLiteral("Memo"));
    // 30 mm wide, and as tall as the band up to 6 mm, but never less than kMinSize.
    o.rect = QRectF(at, QSizeF(30, std::min(6.0, std::max(m_layout.bands[band].height, kMinSize))));
    o.text = text;
    clampIntoBand(o);
    m_layout.bands[band].objects.append(o);
    m_selection = {band, int(m_layout.bands[band].objects.size() - 1)};
    return m_selection;
}

ObjectRef TemplateEditor::addLine(int band, QPointF at)
{
    if (band < 0 || band >= m_layout.bands.size())
        return {};
    remember();
    ReportObject o;
    o.kind = ObjectKind::Line;
    o.name = m_layout.uniqueObjectName(QStringLiteral("Line"));
    o.rect = QRectF(at, QSizeF(50, 0));
    clampIntoBand(o);
    m_layout.bands[band].objects.append(o);
    m_selection = {band, int(m_layout.bands[band].objects.size() - 1)};
    return m_selection;
}

void TemplateEditor::deleteObject(ObjectRef ref)
{
    if (!object(ref))
        return;
    remember();
    m_layout.bands[ref.band].objects.removeAt(ref.object);
    m_selection = {};
}

void TemplateEditor::moveObject(ObjectRef ref, double dx, double dy)
{
    if (!object(ref))
        return;
    // The merge key names the object, so each drag of one object becomes one undo step.
    remember(QStringLiteral("move %1 %2").arg(ref.band).arg(ref.object));
    ReportObject* o = mutableObject(ref);
    o->rect.translate(dx, dy);
    clampIntoBand(*o);
}

void TemplateEditor::setObjectRect(ObjectRef ref, const QRectF& rect)
{
    if (!object(ref))
        return;
    remember(QStringLiteral("rect %1 %2").arg(ref.band).arg(ref.object));
    ReportObject* o = mutableObject(ref);
    o->rect = rect;
    clampIntoBand(*o);
}

void TemplateEditor::setText(ObjectRef ref, const QString& text)
{
    const ReportObject* o = object(ref);
    // An unchanged text adds no undo step.
    if (!o || o->text == text)
        return;
    remember(QStringLiteral("text %1 %2").arg(ref.band).arg(ref.object));
    mutableObject(ref)->text = text;
}

void TemplateEditor::setFont(ObjectRef ref, const FontSpec& font)
{
    if (!object(ref))
        return;
    remember();
    mutableObject(ref)->font = font;
}

void TemplateEditor::setAlignment(ObjectRef ref, HAlign h, VAlign v)
{
    if (!object(ref))
        return;
    remember();
    mutableObject(ref)->hAlign = h;
    mutableObject(ref)->vAlign = v;
}

void TemplateEditor::setFrame(ObjectRef ref, int frame, double lineWidth)
{
    if (!object(ref))
        return;
    remember();
    // Only the four side bits are kept, and the line width is clamped to between 0 and 10 mm.
    mutableObject(ref)->frame = frame & FrameAll;
    mutableObject(ref)->lineWidth = std::clamp(lineWidth, 0.0, 10.0);
}

// Appends to the selected text object. Otherwise a new text box is made in the given band, or else
// the master data band, or else the first band, or else a newly added master data band.
ObjectRef TemplateEditor::insertExpression(const QString& expression, int band)
{
    const ReportObject* o = object(m_selection);
    if (o && o->kind == ObjectKind::Text) {
        setText(m_selection, o->text + expression);
        return m_selection;
    }
    if (band < 0)
        band = bandIndex(BandKind::MasterData);
    if (band < 0)
        band = m_layout.bands.isEmpty() ? addBand(BandKind::MasterData) : 0;
    return addText(band, QPointF(0, 0), expression);
}

void TemplateEditor::setPage(const PageFormat& page)
{
    // A page whose margins leave no printable area is ignored. Objects that are already placed are
    // not clamped to the new page.
    if (page.printableWidth() <= 0 || page.printableHeight() <= 0)
        return;
    remember();
    m_layout.page = page;
}

void TemplateEditor::select(ObjectRef ref)
{
    // An invalid reference clears the selection.
    m_selection = object(ref) ? ref : ObjectRef();
    m_lastMergeKey.clear();  // a new selection starts a new undo step
}

// For example, data set frxDBDataset1 and field Tele give [frxDBDataset1."Tele"].
QStringList TemplateEditor::fieldExpressions(const QString& dataSet, const QStringList& fields)
{
    QStringList out;
    for (const QString& f : fields)
        out << u'[' + fieldReference(dataSet, f) + u']';
    return out;
}

QStringList TemplateEditor::variableExpressions() const
{
    QStringList out;
    for (const ReportVariable& v : m_layout.variables)
        out << u'[' + v.name + u']';
    return out;
}

QStringList TemplateEditor::systemExpressions()
{
    // Each system value is offered in bracketed form.
    return {QStringLiteral("[Date]"),        QStringLiteral("[Time]"), QStringLiteral("[Page]"),
            QStringLiteral("[TotalPages#]"), QStringLiteral("[Line]"), QStringLiteral("[Line#]")};
}

}  // namespace report
