// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class frmInputTextDlg;
}
class TTranslateLanguage;

// One-line text input. Translated from the "tabvio" language file.
class TfrmInputTextDlg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmInputTextDlg(QWidget* parent = nullptr);
    ~TfrmInputTextDlg() override;

    Ui::frmInputTextDlg* ui;
    TTranslateLanguage* TL;
    bool Cancelled = true;  // cleared only by confirming

    void reject() override;  // Esc, the cancel button and the close box all cancel

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OKbtClick();
    void CancelBtnClick();

    bool m_activated = false;
};

// Asks for one line of text. True when confirmed: `text` is then the edit's text exactly as typed.
// False otherwise, with `text` unchanged. An empty prompt or caption keeps the dialog's own.
bool InputText(QString& text, const QString& prompt = QString(), const QString& caption = QString(),
               QWidget* parent = nullptr);
