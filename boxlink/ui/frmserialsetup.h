// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include <QDialog>
#include <QSerialPort>

#include "boxlink/portsettings.h"

class QComboBox;
class QPushButton;

namespace boxlink {
class SerialLink;
}

// Serial line setup: port, baud rate, data bits, stop bits, parity and flow control.
class TfrmSerialSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSerialSetup(QWidget* parent = nullptr);

    void load(const boxlink::SerialLink& link);
    // Puts the chosen values into the link (they take effect at its next open).
    void apply(boxlink::SerialLink& link) const;

    QComboBox* cbPort;
    QComboBox* cbBaudRate;
    QComboBox* cbDataBits;
    QComboBox* cbStopBits;
    QComboBox* cbParity;
    QComboBox* cbFlowControl;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// Shows the dialog on the link's settings and applies them when the user confirms. Returns whether
// the user confirmed.
bool RunSerialSetup(boxlink::SerialLink& link, QWidget* parent = nullptr,
                    const std::function<void(QWidget*)>& prepare = {});
