// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/versiontext.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace boxlink {
class SerialLink;
}

// The box version window "显示来电盒版本": listens on its own serial link for the version text the
// box sends when it is powered up.
class TshowhardwareFrm : public QDialog {
    Q_OBJECT
public:
    explicit TshowhardwareFrm(QWidget* parent = nullptr);
    ~TshowhardwareFrm() override;

    // Opens the window's link on portName; false (and a note in Label1) when it cannot be opened.
    bool openPort(const QString& portName);
    void closePort();
    QString versionText() const;

    QLineEdit* Edit1;
    QLabel* Label1;

private:
    void onReceived(int count);

    boxlink::SerialLink* m_link;
    boxlink::VersionTextCollector m_collector;
};
