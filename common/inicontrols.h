// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <map>
#include <string>

#include <QString>
#include <QVariant>

class QWidget;

// Settings windows whose controls stand for the keys of their object names in one section of the
// settings file in use: every QCheckBox, QLineEdit, QSpinBox and QComboBox below the window.

// Control name -> value, as the controls hold them now (a check box's state, an edit's text, a spin
// box's number, a combo box's current text).
using ControlValues = std::map<QString, QVariant>;
ControlValues controlValues(const QWidget& window);

// Sets every control from its key. A missing key gives the value in `defaults` for that control, or
// without one the value the control holds now.
void loadControlsFromIni(QWidget& window, const std::string& section, const ControlValues* defaults = nullptr);

// Writes every control to its key: check boxes first, then edits, spin boxes and combo boxes.
// Throws IniWriteError; the keys written before it stay written.
void saveControlsToIni(const QWidget& window, const std::string& section);
