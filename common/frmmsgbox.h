// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>

namespace Ui {
class frmMsgBox;
}
class TTranslateLanguage;

// A question that answers itself when its count-down runs out.
class TfrmMsgBox : public QDialog {
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    explicit TfrmMsgBox(QWidget* parent = nullptr);
    ~TfrmMsgBox() override;

    Ui::frmMsgBox* ui;
    TTranslateLanguage* TL;
    QTimer Timer1;
    int DefaultResult = mrOk;  // given when the time runs out

    void reject() override;  // Esc and the close box answer Cancel

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Timer1Timer();
};

// Shows the message; answers 1 (OK) or 2 (Cancel) as the user chooses, or `result` by itself after
// `seconds` (with 0 or less it waits for the user).
int ShowCountdownBox(const QString& caption, const QString& message, int seconds, int result,
                     QWidget* parent = nullptr);
