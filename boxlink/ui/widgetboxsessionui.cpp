// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxlink/ui/widgetboxsessionui.h"

#include "boxlink/ui/frmcomportsetup.h"
#include "boxlink/ui/frmserialsetup.h"
#include "boxlink/ui/showhardwarefrm.h"

#include <QMessageBox>

namespace boxlink {

WidgetBoxSessionUi::WidgetBoxSessionUi(QWidget* parent, TranslateWindow translateWindow,
                                       TranslateText translateText, MessageBox messageBox)
    : m_parent(parent), m_translateWindow(std::move(translateWindow)),
      m_translateText(std::move(translateText)), m_messageBox(std::move(messageBox))
{
}

bool WidgetBoxSessionUi::editPortName(QString& name)
{
    // The caption translator doubles as the dialog's prepare hook; when it is empty, nothing is
    // translated.
    return EditPortName(name, m_parent, m_translateWindow);
}

void WidgetBoxSessionUi::setupSerialPort(SerialLink& link)
{
    // The result is dropped; the link changes only if the user confirms.
    RunSerialSetup(link, m_parent, m_translateWindow);
}

QString WidgetBoxSessionUi::showBoxVersion(const QString& portName)
{
    // The window is shown even when openPort fails, then showing its note; if nothing arrives, the
    // returned version text is empty.
    TshowhardwareFrm window(m_parent);
    if (m_translateWindow)
        m_translateWindow(&window);
    window.openPort(portName);
    window.exec();
    window.closePort();
    return window.versionText();
}

void WidgetBoxSessionUi::showMessage(const QString& key, const QString& text)
{
    // The message hook receives the key and the untranslated text; only the built-in box
    // translates.
    if (m_messageBox) {
        m_messageBox(key, text);
        return;
    }
    QMessageBox::information(m_parent, QString(), translate(key, text));
}

void WidgetBoxSessionUi::notice(const QString& text)
{
    if (m_noticeSink) {
        m_noticeSink(text);
        return;
    }
    // Non-modal and freed on close, so notice returns at once without waiting for the user.
    auto* box = new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::Ok, m_parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

QString WidgetBoxSessionUi::translate(const QString& key, const QString& def)
{
    // An empty key or no translator gives the default text unchanged.
    if (key.isEmpty() || !m_translateText)
        return def;
    return m_translateText(key, def);
}

}  // namespace boxlink
