// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ringdesk/features/reports/reporttemplate.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// The designer's model: a template under edit, the selected object, and the steps that can be
// undone. The designer window only turns mouse and keys into these calls.
namespace report {

struct ObjectRef {
    int band = -1;
    int object = -1;
    bool valid() const { return band >= 0 && object >= 0; }
    bool operator==(const ObjectRef&) const = default;
};

class TemplateEditor {
public:
    explicit TemplateEditor(ReportTemplate layout = {});

    const ReportTemplate& layout() const { return m_layout; }
    // Replaces the whole template (a loaded file); the undo steps go.
    void reset(const ReportTemplate& layout);
    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // Bands: one of each kind, kept in page order. The band's index after adding, -1 when present.
    int addBand(BandKind kind);
    void removeBand(int band);
    void setBandHeight(int band, double height);
    void setBandDataSet(int band, const QString& dataSet);
    int bandIndex(BandKind kind) const;
    // Where each band starts on the designer's page, from the printable area's top, in mm.
    double bandTop(int band) const;
    // The band at a height (mm from the printable area's top), or -1.
    int bandAt(double y) const;

    // Objects. New ones are selected; positions are clamped into the band's width.
    ObjectRef addText(int band, QPointF at, const QString& text = QString());
    ObjectRef addLine(int band, QPointF at);
    void deleteObject(ObjectRef ref);
    void moveObject(ObjectRef ref, double dx, double dy);
    void setObjectRect(ObjectRef ref, const QRectF& rect);
    void setText(ObjectRef ref, const QString& text);
    void setFont(ObjectRef ref, const FontSpec& font);
    void setAlignment(ObjectRef ref, HAlign h, VAlign v);
    void setFrame(ObjectRef ref, int frame, double lineWidth);
    // Appends an expression to the selected text object, or adds a text object with it.
    ObjectRef insertExpression(const QString& expression, int band = -1);
    const ReportObject* object(ObjectRef ref) const;
    // The topmost object under a point of a band (band coordinates, mm), or an invalid ref.
    ObjectRef objectAt(int band, QPointF at) const;

    void setPage(const PageFormat& page);

    ObjectRef selection() const { return m_selection; }
    void select(ObjectRef ref);

    // Undo of the last steps (a bounded number); a run of edits to one property counts once.
    bool canUndo() const { return !m_undo.isEmpty(); }
    void undo();

    // What can be put into a text: the data set's fields, the variables, the system values.
    static QStringList fieldExpressions(const QString& dataSet, const QStringList& fields);
    QStringList variableExpressions() const;
    static QStringList systemExpressions();

    static constexpr int kUndoSteps = 50;

private:
    ReportObject* mutableObject(ObjectRef ref);
    // Records the state before an edit; `mergeKey` joins repeated edits of one property.
    void remember(const QString& mergeKey = QString());
    void clampIntoBand(ReportObject& o) const;

    ReportTemplate m_layout;
    ObjectRef m_selection;
    QList<ReportTemplate> m_undo;
    QList<ObjectRef> m_undoSelection;
    QString m_lastMergeKey;
    bool m_modified = false;
};

}  // namespace report
