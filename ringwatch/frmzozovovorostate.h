// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "common/inicontrols.h"

#include <memory>
#include <string>
#include <vector>

#include <QDialog>

namespace Ui {
class frmZozoVovoroState;
}
class QGroupBox;
class TTranslateLanguage;

// The service settings dialog ("状态设置"): every check box, edit box and spin box stands for the key
// of its name, in section "System" on the first page; on the page "输出" each group box has its own
// section ("Outputs", "MQTT", "Webhook").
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
    struct Section {
        QGroupBox* box;
        std::string name;
    };
    std::vector<Section> outputSections() const;

    std::unique_ptr<Ui::frmZozoVovoroState> m_ui;
    TTranslateLanguage* TL = nullptr;
    ControlValues m_designed;  // the keys' defaults
    std::vector<ControlValues> m_designedOutputs;  // the same for each of outputSections()
};
