// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's searches and follow-up that start from the contact fields: the context menu,
// double clicks, and dragging the caller's number onto a telephone field.
#include "ringdesk/app/frmveskmain.h"

#include "common/frmmsgbox.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "ringdesk/core/callrecords.h"
#include "ringdesk/core/datamodule.h"
#include "ringdesk/core/recordset.h"
#include "ringdesk/widgets/fieldbinder.h"
#include "ui_frmveskmain.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Marks a drag that carries the number of the call on display.
const char* const kNumberDragFormat = "application/x-ringdesk-call-number";

// "http:" (or "https:") and what follows it, or the whole value.
QString openTarget(const QString& value)
{
    // Finds the earlier of "http:" and "https:", ignoring case: "ab https:cd" gives "https:cd";
    // with no match, or a match at position 0, the whole value comes back.
    int at = value.indexOf(QLatin1String("http:"), 0, Qt::CaseInsensitive);
    const int secure = value.indexOf(QLatin1String("https:"), 0, Qt::CaseInsensitive);
    if (secure >= 0 && (at < 0 || secure < at))
        at = secure;
    return at > 0 ? value.mid(at) : value;
}

bool isWebAddress(const QString& text)
{
    // The value counts as a web address only when it begins with one of the two prefixes, in any
    // case.
    return text.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

}  // namespace

// Searches and follow-up from the contact fields -----------------------------------------------------

bool TfrmVeskMain::GetControlQueryValue(QWidget* control, bool emptyAllowed, QString& text,
                                        QString& field) const
{
    // Panel1 maps to the "Tele" field, a line edit to its bound field, and the memo to "Rema"; any
    // other control gives false. In an edit or the memo, a selection of at least two characters
    // wins over the whole text, so a one-character selection searches the full text.
    if (control == ui->Panel1) {
        text = ui->Panel1->text();
        field = QStringLiteral("Tele");
    } else if (auto* edit = qobject_cast<QLineEdit*>(control);
               edit && !m_userFields->fieldOf(edit).isEmpty()) {
        text = edit->selectedText().size() >= 2 ? edit->selectedText() : edit->text();
        field = m_userFields->fieldOf(edit);
    } else if (control == ui->DBMemo1) {
        const QString selected = ui->DBMemo1->textCursor().selectedText();
        text = selected.size() >= 2 ? selected : ui->DBMemo1->toPlainText();
        field = QStringLiteral("Rema");
    } else {
        return false;
    }
    // An empty value is accepted only when the caller allows it.
    return emptyAllowed || !text.isEmpty();
}

void TfrmVeskMain::openQueryFor(const QString& field, const QString& text)
{
    // The query looks for rows whose field contains the text; without the hook nothing opens.
    if (m_hooks.openCallQuery)
        m_hooks.openCallQuery(this, CallQueryCondition::contains(field, text));
}

void TfrmVeskMain::Panel1DblClick()
{
    QString text, field;
    // Empty values are refused, so double-clicking an empty number panel does nothing.
    if (GetControlQueryValue(ui->Panel1, false, text, field))
        openQueryFor(field, text);
}

QString TfrmVeskMain::labelCaptionFor(QWidget* control) const
{
    // The prompt's caption is the text of the label whose buddy is the control; without one, the
    // field name is used.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text();
    return m_userFields->fieldOf(control);
}

void TfrmVeskMain::DBEdit1DblClick(QWidget* control)
{
    QString text, field;
    // Empty values are allowed here because the user still gets to type into the prompt, which
    // starts with the field's text.
    if (!GetControlQueryValue(control, true, text, field))
        return;
    if (!inputText(text, tr2(QStringLiteral("InputQueryString"), QStringLiteral("请输入查询内容：")),
                   labelCaptionFor(control)))
        return;
    openQueryFor(field, text);
}

void TfrmVeskMain::PopupMenu1Popup(QWidget* control, const QPoint& globalPos)
{
    // The control is remembered so that miGetTeleClick later acts on the field the menu was opened
    // for.
    m_popupControl = control;
    const bool telephone = telephoneEdits().contains(control);
    miDialTele->setVisible(telephone);
    miGetTele->setVisible(telephone);
    QString text, field;
    if (GetControlQueryValue(control, false, text, field)) {
        miQuery->setText(miQuery->toolTip() + QStringLiteral(": ") + text);
        miQuery->setData(text);
        miQuery->setVisible(true);
        if (telephone) {
            miDialTele->setText(miDialTele->toolTip() + QStringLiteral(": ") + text);
            miDialTele->setData(text);
            // Dialing is offered only for values of 4 to 14 characters.
            miDialTele->setVisible(text.size() >= 4 && text.size() <= 14);
        }
        const QString target = openTarget(text);
        miOpen->setText(miOpen->toolTip() + QStringLiteral(": ") + target);
        miOpen->setData(target);
        // Opening is offered for a web address, or for anything with an '@', which is then treated
        // as mail.
        miOpen->setVisible(isWebAddress(target) || target.contains(u'@'));
    } else {
        // With no value, all three items are hidden; "get number" stays as set above for telephone
        // fields.
        for (QAction* a : {miDialTele, miQuery, miOpen})
            a->setVisible(false);
    }
    // A null position only updates the items without showing the menu.
    if (!globalPos.isNull())
        PopupMenu1->popup(globalPos);
}

void TfrmVeskMain::miGetTeleClick(QAction* item)
{
    QWidget* control = m_popupControl;
    // Only fields bound by m_userFields are handled, so a vanished popup control or an unbound
    // widget ends here.
    if (!control || (m_userFields->fieldOf(control).isEmpty()))
        return;
    const QString value = item->data().toString();
    switch (item->property("tag").toInt()) {
    // Tag 10 reads the field again rather than using the item's stored text.
    case 10: {
        QString text, field;
        if (GetControlQueryValue(control, false, text, field))
            openQueryFor(field, text);
        break;
    }
    case 11:
        // Tag 11 dials only values longer than three characters.
        if (value.size() > 3)
            dialNumber(value);
        break;
    case 12:
        dropNumberOn(control);
        break;
    case 13:
        // A value that is not a web address is sent as a mailto: address.
        openUrl(isWebAddress(value) ? QUrl(value) : QUrl(QStringLiteral("mailto:") + value));
        break;
    default:
        break;
    }
}

void TfrmVeskMain::dropNumberOn(QWidget* telephoneEdit)
{
    const QString field = m_userFields->fieldOf(telephoneEdit);
    // The number is written only to a bound field and only after the contact record has gone into
    // editing; m_changed then marks unsaved work.
    if (field.isEmpty() || !m_records->editContact())
        return;
    m_records->users().setFieldValue(field, ui->Panel1->text());
    m_changed = true;
}

bool TfrmVeskMain::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* control = qobject_cast<QWidget*>(watched);
    // Mouse events on the memo arrive at its viewport, so they are mapped back to the memo itself.
    if (watched == ui->DBMemo1->viewport())
        control = ui->DBMemo1;
    if (control == ui->Panel1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            Panel1DblClick();
            return true;
        }
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove)
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A plain left press records where a drag of the number may start.
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton &&
            mouse->modifiers() == Qt::NoModifier)
            m_dragStart = mouse->position().toPoint();
        // A drag starts once a plain left-button move has gone at least the system drag distance
        // from the press point; clearing the start point allows one drag per press.
        if (event->type() == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) &&
            mouse->modifiers() == Qt::NoModifier && !m_dragStart.isNull() &&
            (mouse->position().toPoint() - m_dragStart).manhattanLength() >=
                QApplication::startDragDistance()) {
            m_dragStart = QPoint();
            // The drag carries the number both as plain text and in the private format; telephone
            // fields accept only the private one.
            auto* mime = new QMimeData;
            mime->setText(ui->Panel1->text());
            mime->setData(QLatin1String(kNumberDragFormat), ui->Panel1->text().toUtf8());
            auto* drag = new QDrag(ui->Panel1);
            drag->setMimeData(mime);
            drag->exec(Qt::CopyAction);
            return true;
        }
        return false;
    }
    // Controls outside the contact set are passed to the base filter.
    if (!control || !contactControls().contains(control))
        return QMainWindow::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        DBEdit1DblClick(control);
        return true;
    }
    if (telephoneEdits().contains(control)) {
        // Enter and move events are consumed either way; only drags in the private format are
        // accepted.
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasFormat(QLatin1String(kNumberDragFormat)))
                drag->acceptProposedAction();
            else
                drag->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* drop = static_cast<QDropEvent*>(event);
            // A drop without the private format is swallowed without changing the field.
            if (!drop->mimeData()->hasFormat(QLatin1String(kNumberDragFormat)))
                return true;
            // The field receives the number currently in Panel1, not the payload that was dropped.
            dropNumberOn(control);
            drop->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
