// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/widgets/fieldbinder.h"

#include "ringdesk/core/recordset.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

// Each signal that changes the shown row or its values redraws every bound control.
FieldBinder::FieldBinder(RecordSet& records, QObject* parent) : QObject(parent), m_records(records)
{
    connect(&records, &RecordSet::afterScroll, this, &FieldBinder::refresh);
    connect(&records, &RecordSet::rowsReset, this, &FieldBinder::refresh);
    connect(&records, &RecordSet::currentChanged, this, &FieldBinder::refresh);
}

void FieldBinder::bind(QWidget* control, const QString& field)
{
    // The binding is copied into the handlers, so each handler keeps its control and field however
    // m_bindings grows.
    const Binding binding{control, field};
    m_bindings.append(binding);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // textEdited comes only from typing, not from setText, so this handler needs no m_loading
        // check.
        connect(edit, &QLineEdit::textEdited, this,
                [this, binding](const QString& text) { onUserEdit(binding, text); });
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        // textChanged also fires for setPlainText, so edits made while the program loads text are
        // ignored through m_loading.
        connect(memo, &QPlainTextEdit::textChanged, this, [this, binding, memo] {
            if (!m_loading)
                onUserEdit(binding, memo->toPlainText());
        });
    }
    // The flag is saved and restored rather than cleared, so a call made inside refresh() leaves
    // it set.
    const bool was = m_loading;
    m_loading = true;
    setTextOf(control, m_records.fieldText(field));
    m_loading = was;
}

QString FieldBinder::fieldOf(const QWidget* control) const
{
    for (const Binding& b : m_bindings)
        if (b.control == control)
            return b.field;
    return {};
}

void FieldBinder::refresh()
{
    const bool was = m_loading;
    m_loading = true;
    for (const Binding& b : m_bindings) {
        const QString text = m_records.fieldText(b.field);
        // Only differing text is written, so the control being typed in keeps its cursor when the
        // buffer echoes the same text.
        if (textOf(b.control) != text)
            setTextOf(b.control, text);
    }
    m_loading = was;
}

void FieldBinder::onUserEdit(const Binding& binding, const QString& text)
{
    if (m_records.state() != RecordSet::State::Edit && m_records.state() != RecordSet::State::Insert) {
        // On an open empty set, typing starts a new row; otherwise the current row enters edit. If
        // neither starts, the text stays only in the control and userEdited is not emitted.
        const bool started =
            m_records.isOpen() && m_records.isEmpty() ? m_records.append() : m_records.edit();
        if (!started)
            return;
    }
    const bool was = m_loading;
    m_loading = true;  // the buffer's echo must not overwrite the cursor position
    m_records.setFieldValue(binding.field, text);
    m_loading = was;
    emit userEdited();
}

QString FieldBinder::textOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        return memo->toPlainText();
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    // Other widget types read as empty text, and setTextOf leaves them alone.
    return {};
}

void FieldBinder::setTextOf(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->setText(text);
        edit->setCursorPosition(0);  // a long name shows its beginning
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
        memo->setPlainText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}
