// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class QWidget;
class RecordSet;

// Binds edits (QLineEdit, QPlainTextEdit) and labels to fields of a record set, as data-aware
// controls: they show the current row, and typing puts the row into edit state (or starts a new row
// when there is none) and stores the text in the edit buffer.
class FieldBinder : public QObject {
    Q_OBJECT
public:
    explicit FieldBinder(RecordSet& records, QObject* parent = nullptr);

    void bind(QWidget* control, const QString& field);
    // The field of a bound control, empty for other controls.
    QString fieldOf(const QWidget* control) const;
    // Shows the current row again in every control.
    void refresh();

signals:
    // The user changed a bound control's text (not the program showing another row).
    void userEdited();

private:
    struct Binding {
        QWidget* control;
        QString field;
    };
    void onUserEdit(const Binding& binding, const QString& text);
    static QString textOf(QWidget* control);
    static void setTextOf(QWidget* control, const QString& text);

    RecordSet& m_records;
    QVector<Binding> m_bindings;
    bool m_loading = false;
};
