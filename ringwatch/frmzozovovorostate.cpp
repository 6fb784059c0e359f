#include "ringwatch/frmzozovovorostate.h"

#include "ui_frmzozovovorostate.h"

#include "common/inicontrols.h"
#include "common/inifile.h"
#include "common/tranlang.h"
#include "common/translatelanguage.h"
#include "netproto/clientcommand.h"
#include "netproto/tcpport.h"
#include "ringwatch/servicesettings.h"

#include <QCheckBox>

TfrmZozoVovoroState::TfrmZozoVovoroState(QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::frmZozoVovoroState>())
{
    m_ui->setupUi(this);
    // The designed values are the defaults of the keys, whatever a language file says.
    m_designed = controlValues(*this);
    TL = new TTranslateLanguage(this);
    connect(m_ui->Button1, &QPushButton::clicked, this, &TfrmZozoVovoroState::Button1Click);
    connect(m_ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint());
}

TfrmZozoVovoroState::~TfrmZozoVovoroState() = default;

bool TfrmZozoVovoroState::useSocket() const
{
    return m_ui->UseSocket->isChecked();
}

bool TfrmZozoVovoroState::sendNoAuto() const
{
    return m_ui->SendNoAuto->isChecked();
}

void TfrmZozoVovoroState::showEvent(QShowEvent* event)
{
    loadSettings();
    QDialog::showEvent(event);
}

void TfrmZozoVovoroState::loadSettings()
{
    loadControlsFromIni(*this, ServiceSettings::kSection, &m_designed);
}

void TfrmZozoVovoroState::Button1Click()
{
    const QString text = m_ui->SocketPort->text();
    int port = 0;
    if (!parseDecimal(text, port)) {
        TL->MsgBoxFmt(QStringLiteral("InvalidInteger"), QStringLiteral("'%s' is not a valid integer value"),
                      {text}, MB_OK | MB_ICONERROR);
        return;
    }
    if (port < 1) {
        TL->MsgBoxFmt(QStringLiteral("InputError"), QStringLiteral("%s Input Error!"),
                      {m_ui->SocketPortLabel->text()}, MB_OK);
        return;
    }
    // The NCID port: 0 (off) or a TCP port.
    const QString ncidText = m_ui->NcidPort->text();
    int ncidPort = 0;
    if (!parseDecimal(ncidText, ncidPort) || (ncidPort != 0 && !netproto::isTcpPort(ncidPort))) {
        TL->MsgBoxFmt(QStringLiteral("InputError"), QStringLiteral("%s Input Error!"),
                      {m_ui->NcidPortLabel->text()}, MB_OK);
        return;
    }
    try {
        saveControlsToIni(*this, ServiceSettings::kSection);
    } catch (const IniWriteError&) {
        // The keys written before stay written; the dialog stays open.
        TL->MsgBoxFmt(QStringLiteral("UnableToWrite"), QStringLiteral("Unable to write to %s"),
                      {QString::fromStdString(IniFileName())}, MB_OK | MB_ICONERROR);
        return;
    }
    accept();
}
