// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class frmTeleClientState;
}
class TTranslateLanguage;

// The network settings dialog ("状态设置"): every check box and edit stands for the key of its name
// in section "System" of the client's settings file.
class TfrmTeleClientState : public QDialog {
    Q_OBJECT
public:
    explicit TfrmTeleClientState(QWidget* parent = nullptr);
    ~TfrmTeleClientState() override;

    Ui::frmTeleClientState* ui() const { return m_ui.get(); }
    QString address() const;
    QString portText() const;
    QString intervalText() const;

    void FormShow();      // every control from its key; the designed value is the default
    void Button1Click();  // "保存"

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::frmTeleClientState> m_ui;
    TTranslateLanguage* TL = nullptr;
};
