// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/frmserialsetup.h"

#include "boxlink/seriallink.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QVBoxLayout>

using namespace boxlink;

namespace {

QComboBox* makeCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->addItems(items);
    return combo;
}

// When no item carries data, the current selection is left unchanged.
void selectData(QComboBox* combo, const QVariant& data)
{
    const int index = combo->findData(data);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

}  // namespace

TfrmSerialSetup::TfrmSerialSetup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSerialSetup"));
    setWindowTitle(QStringLiteral("串口设置"));

    cbPort = new QComboBox(this);
    cbPort->setObjectName(QStringLiteral("cbPort"));
    cbPort->setEditable(true);  // any device path may be typed
    QStringList ports = {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                         QStringLiteral("COM4")};
    // Ports the system finds are appended after COM1..COM4, skipping any location already in the
    // list.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        if (!ports.contains(info.systemLocation()))
            ports << info.systemLocation();
    }
    cbPort->addItems(ports);

    cbBaudRate = new QComboBox(this);
    cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
    // Code 0 is skipped; each item shows the rate and carries its code as data. The optional from
    // baudRateForCode is dereferenced unchecked, so every code from 1 to kBaudCodeCount-1 needs a
    // rate.
    for (int code = 1; code < kBaudCodeCount; ++code)
        cbBaudRate->addItem(QString::number(*baudRateForCode(code)), code);

    // For data bits, stop bits and parity, the item index is the code that load and apply use, so
    // the order of these items must match the codes.
    cbDataBits = makeCombo(this, "cbDataBits", {"5", "6", "7", "8"});
    cbStopBits = makeCombo(this, "cbStopBits", {"1", "1.5", "2"});
    cbParity = makeCombo(this, "cbParity",
                         {QStringLiteral("无"), QStringLiteral("奇"), QStringLiteral("偶"),
                          QStringLiteral("标记"), QStringLiteral("空格")});
    cbFlowControl = new QComboBox(this);
    cbFlowControl->setObjectName(QStringLiteral("cbFlowControl"));
    // Flow control items carry the QSerialPort enum value as data and are found by it, not by
    // index.
    cbFlowControl->addItem(QStringLiteral("无"), QSerialPort::NoFlowControl);
    cbFlowControl->addItem(QStringLiteral("硬件"), QSerialPort::HardwareControl);
    cbFlowControl->addItem(QStringLiteral("软件"), QSerialPort::SoftwareControl);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    // Named labels, so that language files can translate them.
    const std::pair<QString, QComboBox*> rows[] = {
        {QStringLiteral("端口"), cbPort},       {QStringLiteral("波特率"), cbBaudRate},
        {QStringLiteral("数据位"), cbDataBits}, {QStringLiteral("停止位"), cbStopBits},
        {QStringLiteral("奇偶校验"), cbParity}, {QStringLiteral("流控制"), cbFlowControl}};
    // Labels are named Label1..Label6 in row order, from port down to flow control.
    int n = 1;
    for (const auto& [caption, combo] : rows) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QStringLiteral("Label%1").arg(n++));
        form->addRow(label, combo);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void TfrmSerialSetup::load(const SerialLink& link)
{
    cbPort->setCurrentText(link.portName());
    // Code 0 means the rate is not in the table; an extra item carrying 0 is added at the end so
    // selectData below can select it. Each load call on the same dialog adds another such item.
    if (link.baudCode() == 0) {
        // A custom rate outside the table stays selectable as it is.
        cbBaudRate->addItem(QString::number(link.baudRate()), 0);
    }
    selectData(cbBaudRate, link.baudCode());
    // The code is used directly as the index, following the item order set in the constructor.
    cbDataBits->setCurrentIndex(link.dataBitsCode());
    cbStopBits->setCurrentIndex(link.stopBitsCode());
    cbParity->setCurrentIndex(link.parityCode());
    selectData(cbFlowControl, static_cast<int>(link.flowControl()));
}

void TfrmSerialSetup::apply(SerialLink& link) const
{
    link.setPortName(cbPort->currentText().trimmed());
    // Data 0 is the custom-rate item: setBaudCode is skipped and the link keeps its own rate.
    const int baudCode = cbBaudRate->currentData().toInt();
    if (baudCode != 0)
        link.setBaudCode(baudCode);
    link.setDataBitsCode(cbDataBits->currentIndex());
    link.setStopBitsCode(cbStopBits->currentIndex());
    link.setParityCode(cbParity->currentIndex());
    link.setFlowControl(static_cast<QSerialPort::FlowControl>(cbFlowControl->currentData().toInt()));
}

// load runs before exec and apply only after an accept, so the link changes only when the user
// confirms.
bool RunSerialSetup(SerialLink& link, QWidget* parent, const std::function<void(QWidget*)>& prepare)
{
    TfrmSerialSetup dialog(parent);
    if (prepare)
        prepare(&dialog);
    dialog.load(link);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.apply(link);
    return true;
}
