// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/reports/ui/designercanvas.h"

#include "common/tranlang.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

using namespace report;

namespace {
// Draws a TemplateEditor's bands stacked top to bottom, each body under a caption strip, and turns
// mouse, key and drag-and-drop input into editor calls. Pixel geometry is recomputed on each call.
// bandRect walks the bands, adding caption and scaled body heights. objectRect shifts an object's
// millimetre rectangle into its band. handleRect puts an 8 px square on the object's bottom-right
// corner. A press records the object's rectangle and the press point, and each move then sets the
// rectangle from that start plus the snapped offset. The editor holds the template and the
// selection; the canvas keeps only the current band and the drag state.
constexpr int kPad = 16;       // px around the bands
constexpr int kCaption = 18;   // px of each band's caption strip
constexpr double kSnap = 0.5;  // mm: mouse positions snap to this grid

double snap(double mm)
{
    return std::round(mm / kSnap) * kSnap;
}
}  // namespace

DesignerCanvas::DesignerCanvas(TemplateEditor& editor, QWidget* parent) : QWidget(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("DesignerCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0xe8, 0xe8, 0xe8));
    setPalette(p);
    // The first band starts out current when there is one; otherwise m_band stays -1.
    if (!m_editor.layout().bands.isEmpty())
        m_band = 0;
    setMinimumSize(sizeHint());
}

double DesignerCanvas::scale() const
{
    // logicalDpiX counts pixels per inch and an inch is 25.4 mm, so at 96 dpi one millimetre is
    // about 3.78 px.
    return logicalDpiX() / 25.4;
}

QSize DesignerCanvas::sizeHint() const
{
    const ReportTemplate& t = m_editor.layout();
    double h = 0;
    for (const ReportBand& b : t.bands)
        h += kCaption + b.height * scale();
    // Width is the printable width at scale plus padding on both sides; height adds every band's
    // caption and scaled body, both paddings and 40 px to spare.
    return QSize(int(t.page.printableWidth() * scale()) + 2 * kPad, int(h) + 2 * kPad + 40);
}

void DesignerCanvas::templateChanged()
{
    // After bands are removed, the current band is clamped to the last one, or to -1 when none are
    // left; a valid selection then overrides it with its own band.
    if (m_band >= m_editor.layout().bands.size())
        m_band = int(m_editor.layout().bands.size()) - 1;
    if (m_editor.selection().valid())
        m_band = m_editor.selection().band;
    setMinimumSize(sizeHint());
    update();
}

void DesignerCanvas::setCurrentBand(int band)
{
    m_band = band;
    update();
    emit selectionChanged();
}

QRectF DesignerCanvas::bandRect(int band) const
{
    const ReportTemplate& t = m_editor.layout();
    double y = kPad;
    // Each band's top depends on every height above it, hence the walk. With bands of 8 mm and 6
    // mm at 4 px/mm, band 1 starts at 16+18+32+18 = 84 px. An index out of range gives an empty
    // rectangle.
    for (int i = 0; i < t.bands.size(); ++i) {
        y += kCaption;
        const double h = t.bands[i].height * scale();
        if (i == band)
            return QRectF(kPad, y, t.page.printableWidth() * scale(), h);
        y += h;
    }
    return {};
}

QRectF DesignerCanvas::objectRect(ObjectRef ref) const
{
    const ReportObject* o = m_editor.object(ref);
    if (!o)
        return {};
    const QRectF band = bandRect(ref.band);
    const double s = scale();
    // Object rectangles are in millimetres relative to their band's top-left, so each coordinate
    // is scaled and then shifted by the band's pixel origin.
    return QRectF(band.left() + o->rect.left() * s, band.top() + o->rect.top() * s, o->rect.width() * s,
                  o->rect.height() * s);
}

QRectF DesignerCanvas::handleRect(ObjectRef ref) const
{
    const QRectF r = objectRect(ref);
    // An 8 by 8 px square centred on the bottom-right corner; mousePressEvent tests it before any
    // object, so a press on it resizes the selection even when another object lies underneath.
    return QRectF(r.right() - 4, r.bottom() - 4, 8, 8);
}

void DesignerCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const ReportTemplate& t = m_editor.layout();
    const double s = scale();
    for (int i = 0; i < t.bands.size(); ++i) {
        const ReportBand& band = t.bands[i];
        const QRectF body = bandRect(i);
        const QRectF caption(body.left(), body.top() - kCaption, body.width(), kCaption);
        p.fillRect(caption, i == m_band ? QColor(0x9c, 0xb8, 0xe0) : QColor(0xc8, 0xd4, 0xe4));
        QString title = band.name.isEmpty() ? bandKindName(band.kind) : band.name;
        // Master data captions also show the band's data set name.
        if (band.kind == BandKind::MasterData)
            title += QStringLiteral(": ") + band.dataSet;
        p.setPen(Qt::black);
        p.drawText(caption.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
        p.fillRect(body, Qt::white);
        p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 1, Qt::DashLine));
        p.drawRect(body);
        p.save();
        // Objects are clipped to the body plus 2 px, so frames on its edges still show while
        // nothing spills over the next caption.
        p.setClipRect(body.adjusted(-2, -2, 2, 2));
        for (int j = 0; j < band.objects.size(); ++j) {
            const ReportObject& o = band.objects[j];
            const QRectF r = objectRect({i, j});
            if (o.kind == ObjectKind::Line) {
                p.setPen(QPen(Qt::black, std::max(o.lineWidth * s, 1.0)));
                // A line runs from its rectangle's top-left to its bottom-right, so a height of
                // zero draws a horizontal line; the pen is the width in millimetres scaled, but
                // never under 1 px.
                p.drawLine(r.topLeft(), r.bottomRight());
                continue;
            }
            p.setPen(QPen(QColor(0xa0, 0xa0, 0xa0), 1, Qt::DotLine));
            p.drawRect(r);
            QFont font(o.font.family);
            // The point size times s times 25.4 gives pixels, and dividing by logicalDpiY turns
            // that back into points. For 10 pt at 96 dpi both ways this is 10 × 3.78 × 25.4 / 96 =
            // 10, so the size only changes when the horizontal and vertical DPI differ.
            font.setPointSizeF(o.font.size * s * 25.4 / logicalDpiY());
            font.setBold(o.font.bold);
            font.setItalic(o.font.italic);
            font.setUnderline(o.font.underline);
            p.setFont(font);
            p.setPen(Qt::black);
            const int h = o.hAlign == HAlign::Left     ? Qt::AlignLeft
                          : o.hAlign == HAlign::Center ? Qt::AlignHCenter
                                                       : Qt::AlignRight;
            const int v = o.vAlign == VAlign::Top      ? Qt::AlignTop
                          : o.vAlign == VAlign::Center ? Qt::AlignVCenter
                                                       : Qt::AlignBottom;
            p.drawText(r.adjusted(2, 1, -2, -1), h | v | Qt::TextWordWrap, o.text);
            p.setPen(QPen(Qt::black, std::max(o.lineWidth * s, 1.0)));
            if (o.frame & FrameLeft)
                p.drawLine(r.topLeft(), r.bottomLeft());
            if (o.frame & FrameTop)
                p.drawLine(r.topLeft(), r.topRight());
            if (o.frame & FrameRight)
                p.drawLine(r.topRight(), r.bottomRight());
            if (o.frame & FrameBottom)
                p.drawLine(r.bottomLeft(), r.bottomRight());
        }
        p.restore();
    }
    // The selection is drawn after every band, outside their clip rectangles, so its outline and
    // handle stay on top.
    const ObjectRef sel = m_editor.selection();
    if (sel.valid()) {
        p.setPen(QPen(QColor(0x20, 0x60, 0xd0), 1, Qt::DashLine));
        p.drawRect(objectRect(sel).adjusted(-1, -1, 1, 1));
        p.fillRect(handleRect(sel), QColor(0x20, 0x60, 0xd0));
    }
    if (t.bands.isEmpty()) {
        p.setPen(Qt::darkGray);
        p.drawText(rect(), Qt::AlignCenter,
                   TranText(QStringLiteral("ReportNoBands"), QStringLiteral("没有栏")));
    }
}

void DesignerCanvas::mousePressEvent(QMouseEvent* event)
{
    // Focus is taken on any button, so arrow keys and Delete reach keyPressEvent afterwards.
    setFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF at = event->position();
    const ObjectRef sel = m_editor.selection();
    if (sel.valid() && handleRect(sel).contains(at)) {
        m_drag = Drag::Resize;
        m_startRect = m_editor.object(sel)->rect;
        // This point is kept in widget millimetres; mouseMoveEvent only uses its difference from
        // later points, so the band's offset cancels out.
        m_pressMm = at / scale();
        return;
    }
    const ReportTemplate& t = m_editor.layout();
    for (int i = 0; i < t.bands.size(); ++i) {
        const QRectF body = bandRect(i);
        // A press on the caption also counts: it makes the band current and clears the selection,
        // because hit is then invalid.
        const QRectF withCaption = body.adjusted(0, -kCaption, 0, 0);
        if (!withCaption.contains(at))
            continue;
        m_band = i;
        const ObjectRef hit =
            body.contains(at) ? m_editor.objectAt(i, (at - body.topLeft()) / scale()) : ObjectRef();
        m_editor.select(hit);
        if (hit.valid()) {
            m_drag = Drag::Move;
            m_startRect = m_editor.object(hit)->rect;
            m_pressMm = at / scale();
        }
        update();
        emit selectionChanged();
        return;
    }
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const ObjectRef sel = m_editor.selection();
    if (m_drag == Drag::None || !sel.valid())
        return;
    // For example, with the object's left at 20 mm and the mouse moved 3.3 mm to the right, 23.3
    // mm snaps to 23.5 mm.
    const QPointF delta = event->position() / scale() - m_pressMm;
    QRectF r = m_startRect;
    if (m_drag == Drag::Move)
        r.moveTopLeft(QPointF(snap(r.left() + delta.x()), snap(r.top() + delta.y())));
    else
        r.setSize(
            QSizeF(std::max(0.0, snap(r.width() + delta.x())), std::max(0.0, snap(r.height() + delta.y()))));
    // Only a rectangle that actually changed is sent to the editor, so movement within one snap
    // step makes no edit and emits no changed.
    if (r != m_editor.object(sel)->rect) {
        m_editor.setObjectRect(sel, r);
        update();
        emit changed();
    }
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent*)
{
    m_drag = Drag::None;
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Running the press handler first makes the double-clicked object the selection; the drag that
    // press may have started is then cancelled.
    mousePressEvent(event);
    m_drag = Drag::None;
    const ReportObject* o = m_editor.object(m_editor.selection());
    if (o && o->kind == ObjectKind::Text)
        emit editText();
}

void DesignerCanvas::keyPressEvent(QKeyEvent* event)
{
    const ObjectRef sel = m_editor.selection();
    if (!sel.valid()) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys move by whole millimetres, or by 0.1 mm with Ctrl, and are not snapped to the grid.
    const double step = event->modifiers() & Qt::ControlModifier ? 0.1 : 1.0;
    double dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    case Qt::Key_Delete:
        // Deleting changes the selection as well as the template, so both signals are emitted.
        m_editor.deleteObject(sel);
        update();
        emit changed();
        emit selectionChanged();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        QRectF r = m_editor.object(sel)->rect;
        // With Shift the same step resizes from the top-left corner instead, clamped at zero.
        r.setWidth(std::max(0.0, r.width() + dx));
        r.setHeight(std::max(0.0, r.height() + dy));
        m_editor.setObjectRect(sel, r);
    } else {
        m_editor.moveObject(sel, dx, dy);
    }
    update();
    emit changed();
}

int DesignerCanvas::bandBodyAt(QPointF at) const
{
    // Only band bodies count, so a point on a caption or in the padding gives -1.
    for (int i = 0; i < m_editor.layout().bands.size(); ++i)
        if (bandRect(i).contains(at))
            return i;
    return -1;
}

void DesignerCanvas::dragEnterEvent(QDragEnterEvent* event)
{
    // Any text is accepted on entry; dragMoveEvent then limits the drop to band bodies.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText() && bandBodyAt(event->position()) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignerCanvas::dropEvent(QDropEvent* event)
{
    const int band = bandBodyAt(event->position());
    const QString text = event->mimeData()->text().trimmed();
    if (band < 0 || text.isEmpty())
        return;
    // The drop point is turned into band millimetres and snapped, the same way mouse edits are.
    const QPointF at = (event->position() - bandRect(band).topLeft()) / scale();
    m_band = band;
    event->acceptProposedAction();
    emit dropped(band, QPointF(snap(at.x()), snap(at.y())), text);
}
