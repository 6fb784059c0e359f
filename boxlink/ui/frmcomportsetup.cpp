// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/frmcomportsetup.h"

#include "boxlink/portchoice.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds six radio items whose button ids are their indexes 0..5 in the items list; the name edit
// starts hidden and OK disabled until setPortName or a click picks an item.
TfrmComPortSetup::TfrmComPortSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmComPortSetup"));
    setWindowTitle(QStringLiteral("来电显示连接端口设置"));

    RadioGroup1 = new QGroupBox(QStringLiteral("连接端口"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1Items = new QButtonGroup(this);
    auto* grid = new QGridLayout(RadioGroup1);
    const QStringList items = {QStringLiteral("USB"),  QStringLiteral("COM1"), QStringLiteral("COM2"),
                               QStringLiteral("COM3"), QStringLiteral("COM4"), QStringLiteral("其它")};
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], RadioGroup1);
        button->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        RadioGroup1Items->addButton(button, i);
        // Three per row: index 3 (COM3) goes to row 1, column 0.
        grid->addWidget(button, i / 3, i % 3);  // three columns
    }
    // idClicked passes the clicked button's id, that is, its index in items.
    connect(RadioGroup1Items, &QButtonGroup::idClicked, this, &TfrmComPortSetup::RadioGroup1Click);

    LabeledEdit1Label = new QLabel(QStringLiteral("端口名称 "), this);
    LabeledEdit1Label->setObjectName(QStringLiteral("LabeledEdit1Label"));
    LabeledEdit1 = new QLineEdit(this);
    LabeledEdit1->setObjectName(QStringLiteral("LabeledEdit1"));
    // The buddy lets the label's mnemonic move focus to the edit.
    LabeledEdit1Label->setBuddy(LabeledEdit1);

    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(LabeledEdit1Label);
    editRow->addWidget(LabeledEdit1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addLayout(editRow);
    layout->addLayout(buttons);

    showEdit(false);
    BitBtn1->setEnabled(false);
}

void TfrmComPortSetup::setPortName(const QString& name)
{
    // The name goes into the edit whatever item it maps to, so the edit already holds it if the
    // user picks the free-entry item.
    const int item = boxlink::portChoiceForName(name);
    LabeledEdit1->setText(name);
    // An exclusive group cannot be emptied by unchecking; switch exclusivity off for that.
    RadioGroup1Items->setExclusive(false);
    for (QAbstractButton* button : RadioGroup1Items->buttons())
        button->setChecked(RadioGroup1Items->id(button) == item);
    RadioGroup1Items->setExclusive(true);
    showEdit(item == boxlink::kChoiceOther);
    // OK stays disabled when the name maps to no item.
    BitBtn1->setEnabled(item != boxlink::kChoiceNone);
}

int TfrmComPortSetup::selectedItem() const
{
    // checkedId is -1 while no button is checked.
    return RadioGroup1Items->checkedId();
}

QString TfrmComPortSetup::portName() const
{
    // The edit's text is passed along with the item; it holds the name given to setPortName or
    // what the user typed.
    return boxlink::portNameForChoice(selectedItem(), LabeledEdit1->text());
}

void TfrmComPortSetup::RadioGroup1Click(int item)
{
    showEdit(item == boxlink::kChoiceOther);
    // Button ids are 0..5, so any click enables OK.
    BitBtn1->setEnabled(item >= 0);
}

void TfrmComPortSetup::showEdit(bool visible)
{
    LabeledEdit1->setVisible(visible);
    LabeledEdit1Label->setVisible(visible);
}

// prepare runs on the dialog before setPortName and exec; name is written back only when the user
// confirms, so a cancel leaves it as it was.
bool EditPortName(QString& name, QWidget* parent, const std::function<void(QWidget*)>& prepare)
{
    TfrmComPortSetup dialog(parent);
    if (prepare)
        prepare(&dialog);
    dialog.setPortName(name);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.portName();
    return true;
}
