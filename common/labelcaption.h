// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QLabel;
class QMouseEvent;
class TTranslateLanguage;

// Renaming a label on the spot: Shift+Ctrl+Alt with the left button.
bool isCaptionChord(const QMouseEvent* event);

// Asks for the label's new caption (prompt from the window's language file) and keeps it under
// "<label>.Caption" in the window's section, so the window shows it from then on.
using CaptionInput = std::function<bool(QString& text, const QString& prompt, const QString& caption)>;
void editLabelCaption(QLabel* label, TTranslateLanguage& tl, const CaptionInput& inputText);
