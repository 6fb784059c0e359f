#pragma once

#include "common/inicontrols.h"

#include <memory>

#include <QDialog>

namespace Ui {
class frmZozoVovoroState;
}
class TTranslateLanguage;

// The service settings dialog ("状态设置"): every check box and edit box stands for the key of its
// name in section "System" of the settings file in use.
class TfrmZozoVovoroState : public QDialog {
    Q_OBJECT
public:
    explicit TfrmZozoVovoroState(QWidget* parent = nullptr);
    ~TfrmZozoVovoroState() override;

    // Sets every box from its key; the designed value is the default. Done each time it is shown.
    void loadSettings();

    bool useSocket() const;
    bool sendNoAuto() const;

public slots:
    void Button1Click();  // "保存"

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::frmZozoVovoroState> m_ui;
    TTranslateLanguage* TL = nullptr;
    ControlValues m_designed;  // the keys' defaults
};
