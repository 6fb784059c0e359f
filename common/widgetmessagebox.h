// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Message boxes of the interface translation as QMessageBox windows.
//
// Every program that links common_qt gets them without a call: common_qt compiles
// widgetmessageboxinstall.cpp into each target that links it, and that file registers
// ShowWidgetMessageBox as the windowed presenter at start-up. They are used while no presenter is set
// with SetMessagePresenter and only in a process with a QApplication.

// Registers ShowWidgetMessageBox with SetWindowedMessagePresenter (again; harmless).
void InstallWidgetMessageBoxes();

// Shows a modal QMessageBox with the buttons and icon of flags (MB_...) and returns the answer (ID...).
int ShowWidgetMessageBox(const QString& title, const QString& text, int flags);
