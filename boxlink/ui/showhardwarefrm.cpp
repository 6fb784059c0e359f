// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/showhardwarefrm.h"

#include "boxlink/seriallink.h"
#include "common/tranlang.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// m_link is parented to the window and is freed with it.
TshowhardwareFrm::TshowhardwareFrm(QWidget* parent) : QDialog(parent), m_link(new boxlink::SerialLink(this))
{
    setObjectName(QStringLiteral("showhardwareFrm"));
    setWindowTitle(QStringLiteral("显示来电盒版本"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Label1 = new QLabel(QStringLiteral("请拔下来电盒电源再重新接上"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addWidget(Label1);
    resize(320, 100);
    connect(m_link, &boxlink::SerialLink::received, this, &TshowhardwareFrm::onReceived);
    // The port closes whenever the dialog finishes, by accept or reject; the destructor closes it
    // again as well.
    connect(this, &QDialog::finished, this, &TshowhardwareFrm::closePort);
}

TshowhardwareFrm::~TshowhardwareFrm()
{
    closePort();
}

bool TshowhardwareFrm::openPort(const QString& portName)
{
    m_link->setPortName(portName);  // 9600 8N1 without flow control: the link's defaults
    if (m_link->open())
        return true;
    // A USB box (COM0) or a missing port cannot deliver its version here.
    Label1->setText(TranFormat(QStringLiteral("UnableToOpenPort"), QStringLiteral("无法打开端口 %s"), {portName}));
    return false;
}

void TshowhardwareFrm::closePort()
{
    m_link->close();
}

QString TshowhardwareFrm::versionText() const
{
    return Edit1->text();
}

void TshowhardwareFrm::onReceived(int count)
{
    // Reads the count bytes that arrived; once the collector completes a text, it replaces Edit1
    // and the power-cycle prompt is cleared. A later complete text overwrites it.
    if (auto text = m_collector.append(m_link->read(count))) {
        Edit1->setText(*text);
        Label1->clear();
    }
}
