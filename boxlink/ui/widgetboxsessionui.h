// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "boxlink/boxsessionhooks.h"

#include <functional>

class QWidget;

namespace boxlink {

// The box session's dialogs as windows. The client passes its translation of window captions and
// texts; the service leaves them empty and shows the built-in texts.
class WidgetBoxSessionUi : public BoxSessionUi {
public:
    using TranslateWindow = std::function<void(QWidget*)>;
    using TranslateText = std::function<QString(const QString& key, const QString& def)>;
    using MessageBox = std::function<void(const QString& key, const QString& text)>;

    explicit WidgetBoxSessionUi(QWidget* parent = nullptr, TranslateWindow translateWindow = {},
                                TranslateText translateText = {}, MessageBox messageBox = {});

    bool editPortName(QString& name) override;
    void setupSerialPort(SerialLink& link) override;
    QString showBoxVersion(const QString& portName) override;
    void showMessage(const QString& key, const QString& text) override;
    QString translate(const QString& key, const QString& def) override;
    // A window that stays open without blocking, unless the owner shows notices itself.
    void notice(const QString& text) override;
    using NoticeSink = std::function<void(const QString& text)>;
    void setNoticeSink(NoticeSink sink) { m_noticeSink = std::move(sink); }

private:
    QWidget* m_parent;
    TranslateWindow m_translateWindow;
    TranslateText m_translateText;
    MessageBox m_messageBox;
    NoticeSink m_noticeSink;
};

}  // namespace boxlink
