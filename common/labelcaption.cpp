// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/labelcaption.h"

#include "common/translatelanguage.h"

#include <QLabel>
#include <QMouseEvent>

// Needs the left button with Shift, Ctrl and Alt all held; further modifiers such as Meta do not
// stop a match.
bool isCaptionChord(const QMouseEvent* event)
{
    const auto all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    return event->button() == Qt::LeftButton && (event->modifiers() & all) == all;
}

void editLabelCaption(QLabel* label, TTranslateLanguage& tl, const CaptionInput& inputText)
{
    QWidget* window = label->window();
    QString caption = label->text();
    // inputText edits caption in place. When it answers false, both the label and the language
    // file stay unchanged.
    if (!inputText(caption,
                   tl.GetText(QStringLiteral("InputChangeCaption"), QStringLiteral("请输入修改的名称")),
                   window->windowTitle()))
        return;
    label->setText(caption);
    // The section is the window's object name, and the key is the label's object name plus
    // ".Caption".
    tl.WriteValue(window->objectName(), label->objectName() + QStringLiteral(".Caption"), caption);
}
