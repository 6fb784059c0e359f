// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class QWidget;

// A check that a window shows no text in the other language's script: no CJK ideographs in the
// English interface, no English words in the Chinese one. User data stays out by the object names
// the caller excludes.
namespace scriptcheck {

struct ShownText {
    QString where;  // object name path and what carries the text ("Panel1/btnOK text")
    QString text;
};

// Every text the window offers to the eye: window titles, labels, buttons, group boxes, tabs, combo
// items, placeholders, read-only text boxes, spin-box and date texts, header data of item views,
// tooltips, and the texts and tooltips of actions and their menus. Widgets named in excluded (and
// their children) are left out.
std::vector<ShownText> shownTexts(QWidget* window, const QStringList& excluded = {});

// True when text is in the wrong script for the language: for Chinese (2052, 1028) a Latin word of
// three letters or more that is not a name kept in Latin; for others a CJK ideograph, CJK punctuation
// or a full-width form.
bool isForeign(const QString& text, int languageId);

// Starts translation in the language with the shipped language files of baseNames (built beside the
// test program) in the program folder.
void startLanguage(int languageId, const QStringList& baseNames);

// Shows the window offscreen and expects no text in the wrong script; each failure names the
// widget and the text.
void expectNoForeignText(QWidget* window, int languageId, const QStringList& excluded = {});

}  // namespace scriptcheck
