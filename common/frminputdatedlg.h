// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDialog>
#include <QString>

namespace Ui {
class frmInputDateDlg;
}
class TTranslateLanguage;

// Date input with a drop-down calendar. Translated from the "tabvio" language file.
class TfrmInputDateDlg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmInputDateDlg(QWidget* parent = nullptr);
    ~TfrmInputDateDlg() override;

    Ui::frmInputDateDlg* ui;
    TTranslateLanguage* TL;

protected:
    void showEvent(QShowEvent* event) override;  // centred on the screen
};

// Shows today's date without a cancel button; the date in the picker however the dialog closed.
QDate PickDate(const QString& caption = QString(), QWidget* parent = nullptr);

// Shows `date`; on OK replaces it with the chosen date and answers true, else false.
bool InputDate(QDate& date, const QString& caption = QString(), QWidget* parent = nullptr);
