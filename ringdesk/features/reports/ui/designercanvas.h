// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/templateeditor.h"

#include <QWidget>

// The designer's drawing: the bands one below the other, each under a caption strip, at the
// template's width in millimetres, with their objects. Mouse: select, drag to move, drag the corner
// handle to resize. Keys: arrows move by 1 mm (with Ctrl by 0.1 mm), with Shift they resize; Delete
// removes the selected object.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignerCanvas(report::TemplateEditor& editor, QWidget* parent = nullptr);

    int currentBand() const { return m_band; }
    void setCurrentBand(int band);
    double scale() const;  // pixels per millimetre
    // The rectangle of a band's body in widget pixels.
    QRectF bandRect(int band) const;
    // An object's rectangle in widget pixels.
    QRectF objectRect(report::ObjectRef ref) const;
    QSize sizeHint() const override;
    // Call after the template changed from outside.
    void templateChanged();

signals:
    void changed();           // the template was edited here
    void selectionChanged();  // another object or band is current
    void editText();          // a text object was double-clicked
    // A text dragged from elsewhere was dropped on a band, at a point in band millimetres.
    void dropped(int band, QPointF at, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    enum class Drag { None, Move, Resize };
    QRectF handleRect(report::ObjectRef ref) const;
    // The band whose body holds a widget point, or -1.
    int bandBodyAt(QPointF at) const;

    report::TemplateEditor& m_editor;
    int m_band = -1;
    Drag m_drag = Drag::None;
    QPointF m_pressMm;   // where the drag started, band millimetres
    QRectF m_startRect;  // the object's rectangle then
};
