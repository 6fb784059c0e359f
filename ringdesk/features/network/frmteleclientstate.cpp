// SPDX-License-Identifier: GPL-3.0-or-later
#include "ringdesk/features/network/frmteleclientstate.h"

#include "ui_frmteleclientstate.h"

#include "common/inicontrols.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"

#include <QScreen>

namespace {

// Loading and saving use the same section, so the next show reads back exactly what Save wrote.
const std::string kSection = "System";

}  // namespace

TfrmTeleClientState::TfrmTeleClientState(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmTeleClientState>())
{
    m_ui->setupUi(this);
    // The translator is parented to the dialog and is deleted with it.
    TL = new TTranslateLanguage(this);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmTeleClientState::Button1Click);
    // Cancel closes the dialog without writing anything.
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The size is fixed to the layout's size hint after setupUi, so the user cannot resize the
    // dialog.
    setFixedSize(sizeHint());
}

TfrmTeleClientState::~TfrmTeleClientState() = default;

QString TfrmTeleClientState::address() const
{
    return m_ui->SocketAddress->text();
}

QString TfrmTeleClientState::portText() const
{
    return m_ui->SocketPort->text();
}

QString TfrmTeleClientState::intervalText() const
{
    return m_ui->CheckConnectInterval->text();
}

void TfrmTeleClientState::showEvent(QShowEvent* event)
{
    // The controls are reloaded from the settings file on every show, so unsaved edits from an
    // earlier showing are dropped. Centring happens after loading.
    FormShow();
    // Centred on the screen.
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmTeleClientState::FormShow()
{
    loadControlsFromIni(*this, kSection);
}

// Save checks the port first, then writes every control, and closes with accept only when both
// steps succeed.
void TfrmTeleClientState::Button1Click()
{
    const QString text = m_ui->SocketPort->text();
    bool ok = false;
    // The text is trimmed before parsing, so " 80 " is accepted, while "abc" or an empty field
    // fails with the invalid-integer message.
    const int port = text.trimmed().toInt(&ok);
    if (!ok) {
        TL->MsgBoxFmt(QStringLiteral("InvalidInteger"), QStringLiteral("'%s' is not a valid integer value"),
                      {text}, MB_OK | MB_ICONERROR);
        return;
    }
    // Zero and negative ports are rejected, and the message names the port's label.
    if (port < 1) {
        TL->MsgBoxFmt(QStringLiteral("InputError"), QStringLiteral("%s Input Error!"),
                      {m_ui->SocketPortLabel->text()}, MB_OK);
        return;
    }
    // When the settings file cannot be written, the dialog stays open so the user can retry or
    // cancel.
    try {
        saveControlsToIni(*this, kSection);
    } catch (const IniWriteError&) {
        TL->MsgBoxFmt(QStringLiteral("UnableToWrite"), QStringLiteral("Unable to write to %s"),
                      {QString::fromStdString(IniFileName())}, MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}
