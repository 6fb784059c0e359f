// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The port-choice dialog "来电显示连接端口设置".
class TfrmComPortSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmComPortSetup(QWidget* parent = nullptr);

    // Preselects the item for the name and puts the name into the edit.
    void setPortName(const QString& name);
    // The name the selected item stands for.
    QString portName() const;
    int selectedItem() const;  // -1 when none

    QGroupBox* RadioGroup1;
    QButtonGroup* RadioGroup1Items;
    QLabel* LabeledEdit1Label;
    QLineEdit* LabeledEdit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    void RadioGroup1Click(int item);
    void showEdit(bool visible);
};

// Shows the dialog for name; on confirmation replaces name and returns true. prepare, when given,
// runs on the dialog before it is shown (the client translates its captions there).
bool EditPortName(QString& name, QWidget* parent = nullptr,
                  const std::function<void(QWidget*)>& prepare = {});
