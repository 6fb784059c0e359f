// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/widgetmessagebox.h"

#include "common/tranlang.h"
#include "common/transtate.h"

#include <QMessageBox>

#include <utility>

namespace {

// Maps an ID... answer to its standard button; an answer not in the table falls back to Ok.
QMessageBox::StandardButton buttonOf(int answer)
{
    static const std::pair<int, QMessageBox::StandardButton> kButtons[] = {
        {IDOK, QMessageBox::Ok},       {IDCANCEL, QMessageBox::Cancel}, {IDABORT, QMessageBox::Abort},
        {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}, {IDYES, QMessageBox::Yes},
        {IDNO, QMessageBox::No}};
    for (const auto& [id, button] : kButtons)
        if (id == answer)
            return button;
    return QMessageBox::Ok;
}

// Only the bits of flags under the 0xF0 mask are compared; a value matching none of the four gives
// no icon.
QMessageBox::Icon iconOf(int flags)
{
    static const std::pair<int, QMessageBox::Icon> kIcons[] = {
        {MB_ICONERROR, QMessageBox::Critical},
        {MB_ICONQUESTION, QMessageBox::Question},
        {MB_ICONWARNING, QMessageBox::Warning},
        {MB_ICONINFORMATION, QMessageBox::Information}};
    for (const auto& [flag, icon] : kIcons)
        if (flag == (flags & 0xF0))
            return icon;
    return QMessageBox::NoIcon;
}

}  // namespace

void InstallWidgetMessageBoxes()
{
    // Calling this again only registers the same presenter once more.
    SetWindowedMessagePresenter(&ShowWidgetMessageBox);
}

int ShowWidgetMessageBox(const QString& title, const QString& text, int flags)
{
    // The answers are in button order, and def indexes into this list.
    const QList<int> answers = tran::answersOf(flags);
    const int def = tran::defaultAnswerIndex(flags);

    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(iconOf(flags));
    // Buttons are OR-ed together, so two answers mapping to one button show as a single button.
    QMessageBox::StandardButtons buttons;
    for (int answer : answers)
        buttons |= buttonOf(answer);
    box.setStandardButtons(buttons);
    box.setDefaultButton(buttonOf(answers[def]));
    // exec returns the value of the standard button pressed, which is turned back into an answer
    // by the first answer whose button matches.
    const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (int answer : answers)
        if (buttonOf(answer) == pressed)
            return answer;
    // Closed with the close box: Cancel when there is one, else the only button.
    return answers.size() == 1 ? answers[0] : IDCANCEL;
}
